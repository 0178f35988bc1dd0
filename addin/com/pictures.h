#pragma once

// The add-in's button pictures from the module's resources, handed to Office as OLE pictures:
// command-bar Picture and Mask, ribbon images with alpha.
#include <ocidl.h>
#include <olectl.h>

#include "com_types.h"
#include "command_spec.h"

namespace vexo::office {

// Command bar: the picture and its 1-bit mask (white = transparent, black = shown).
ComPtr<IPictureDisp> ButtonPicture(Picture symbol);
ComPtr<IPictureDisp> ButtonMask(Picture symbol);
// Ribbon: a 32-bit picture with alpha.
ComPtr<IPictureDisp> RibbonPicture(Picture symbol);

}  // namespace vexo::office
