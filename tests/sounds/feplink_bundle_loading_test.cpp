// Korvo's module loader on the FepLink bundle built in the tree: the ".vst3" folder resolves to its shared
// object, the factory is of our interface layer, and the processor, controller and ARA main factory are
// listed in that order.
#include <gtest/gtest.h>

#include <string>

#include "sounds/vst_module.h"

TEST(FepLinkBundleLoading, KorvosLoaderOpensTheBundleAndListsItsThreeClasses) {
    std::string error;
    const std::shared_ptr<VstModule> module = VstModule::Create(FEPLINK_BUNDLE_DIR, &error);
    ASSERT_TRUE(module) << "Korvo's loader refused the FepLink bundle: " << error;
    EXPECT_EQ(module->path(), std::string(FEPLINK_BUNDLE_DIR) + "/Contents/x86_64-linux/FepLink.so");
    const char* const categories[] = {"Audio Module Class", "Component Controller Class", "ARA Main Factory Class"};
    ASSERT_EQ(module->classInfos().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(module->classInfos()[i].category, categories[i]) << "class " << i;
        EXPECT_STREQ(module->classInfos()[i].name, "FepLink") << "class " << i;
    }
}
