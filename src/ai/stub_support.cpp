// Stand-in until support.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

void SAI_ArmSupport() {}
void SAI_FireSupportAB(i32) {}
void SAI_FireSupportC() {}
void SAI_FireSupportD() {}
void SAI_EnableSupportA(i8) {}
void SAI_EnableSupportB(i8) {}
void SAI_EnableSupportC(i8) {}
void SAI_EnableSupportD(i8) {}
void SAI_DisableSupportA(i8) {}
void SAI_DisableSupportB(i8) {}
void SAI_DisableSupportC(i8) {}
void SAI_DisableSupportD(i8) {}
