// The question before a changed Fep is unloaded: it is asked under its title with Yes, No and Cancel
// when the unload may be cancelled and with Yes and No otherwise; each answer comes back as the
// unload reads it (1 save, 0 do not save, -1 keep the Fep).
#include <gtest/gtest.h>

#include <string>

#include "app/fep_cut_services.h"
#include "document/feps/fep_cut_hooks.h"
#include "scripting/host/alert_box.h"
#include "support/scoped_hook.h"

namespace {

int32_t unloadAnswer = kAlertYes;
int32_t askedType = 0;
std::u16string askedTitle;

int32_t Answer(const char16_t* /*text*/, const char16_t* title, int32_t type) {
    askedType = type;
    askedTitle = title != nullptr ? title : u"";
    return unloadAnswer;
}

TEST(SaveBeforeUnloadQuestion, CancelIsOfferedOnlyWhenTheUnloadMayBeCancelled) {
    const FepCutHooks previous = SetFepCutHooks(FepCutHooks{});
    InstallFepCutServices();
    ScopedHook<AlertAnswerProvider> provider(SetAlertAnswerProvider, Answer);
    const struct {
        bool allowCancel;
        int32_t answer;
        int32_t expected;
        int32_t buttons;  // the low four bits of the type: 3 Yes/No/Cancel, 4 Yes/No
    } rows[] = {
        {true, kAlertYes, 1, 3},  {true, kAlertNo, 0, 3},  {true, kAlertCancel, -1, 3},
        {false, kAlertYes, 1, 4}, {false, kAlertNo, 0, 4}, {false, kAlertCancel, 0, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.allowCancel) + " answer " + std::to_string(row.answer));
        unloadAnswer = row.answer;
        EXPECT_EQ(FepCutServiceAskSaveBeforeUnload(u"Save changes?", u"Save Fep 1?", row.allowCancel), row.expected);
        EXPECT_EQ(askedType & 0x0F, row.buttons) << "the question offered the wrong buttons";
        EXPECT_EQ(askedTitle, u"Save changes?") << "the question is not asked under its title";
    }
    SetFepCutHooks(previous);
}

}  // namespace
