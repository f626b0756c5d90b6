// The fixed 128-bit ids of FepLink's three classes, the same in every build: a workstation project stored
// with these ids is restored only by a plug-in with the same ones.
#pragma once

constexpr const char* kFepLinkProcessorCid = "QndlFepLinkProc1";
constexpr const char* kFepLinkControllerCid = "QndlFepLinkCtrl1";
constexpr const char* kFepLinkMainFactoryCid = "QndlFepLinkARAF1";
