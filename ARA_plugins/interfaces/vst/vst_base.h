// The base of the VST3-style plug-in interface layer: the result codes, 128-bit interface and class ids,
// and the reference-counted unknown every interface derives from. Header-only records and abstract
// interfaces shared by Korvo's instrument host and the modules built for it; a module is a shared object
// exporting GetPluginFactory (vst_factory.h). The ids are this layer's own: modules made for another
// binary interface answer none of them, and hosts refuse them.
#pragma once

#include <cstdint>
#include <cstring>

namespace Vst {

using tresult = int32_t;
using TBool = uint8_t;
using ParamID = uint32_t;
using ParamValue = double;  // normalised, 0..1
using TSamples = int64_t;
using SampleRate = double;  // Hz

// Result codes of every call.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = -1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;

// A 128-bit interface or class id.
using TUID = char[16];

// Copies the 16 characters of text (a literal of exactly 16 characters) into an id.
inline void TuidFromText(TUID id, const char* text) { std::memcpy(id, text, 16); }
// Whether two ids are the same.
inline bool TuidEqual(const TUID a, const TUID b) { return std::memcmp(a, b, 16) == 0; }

// The interface every object of the layer offers: asks for another interface of the same object by its
// id (kResultOk and *object set, with a reference added; kNoInterface and *object null otherwise), adds a
// reference, releases one (the object goes when none is left, unless it says it is not counted). Each
// interface names its id as the 16 characters of kIid.
class FUnknown {
public:
    static constexpr const char* kIid = "kvst.FUnknown...";
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

protected:
    ~FUnknown() = default;
};

// Whether iid names interface I.
template <typename I>
bool IsInterface(const TUID iid) {
    return std::memcmp(iid, I::kIid, 16) == 0;
}

// Asks object for interface I: the interface with a reference added, or null.
template <typename I>
I* QueryInterface(FUnknown* object) {
    if (object == nullptr) return nullptr;
    TUID iid;
    TuidFromText(iid, I::kIid);
    void* result = nullptr;
    if (object->queryInterface(iid, &result) != kResultOk) return nullptr;
    return static_cast<I*>(result);
}

// An owning pointer to an interface: holds one reference, released when it goes or is replaced.
template <typename I>
class IPtr {
public:
    IPtr() = default;
    // Takes over a reference the caller already holds (adopt) or adds one of its own.
    IPtr(I* object, bool adopt) : object_(object) {
        if (object_ != nullptr && !adopt) object_->addRef();
    }
    IPtr(const IPtr& other) : IPtr(other.object_, false) {}
    IPtr(IPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    IPtr& operator=(IPtr other) {
        I* held = object_;
        object_ = other.object_;
        other.object_ = held;
        return *this;
    }
    ~IPtr() { reset(); }
    void reset() {
        if (object_ != nullptr) object_->release();
        object_ = nullptr;
    }
    I* get() const { return object_; }
    I* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    I* object_ = nullptr;
};

}  // namespace Vst
