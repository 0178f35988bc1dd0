#pragma once

// The glue's names for the COM building blocks of win/: the Office code reads them as its own.
#include "com_object.h"
#include "com_ptr.h"
#include "hresult_error.h"
#include "wide_text.h"

namespace vexo::office {

using win32::Bstr;
using win32::BstrUtf8;
using win32::ComError;
using win32::ComObject;
using win32::ComPtr;
using win32::Narrow;
using win32::ObjectPart;
using win32::Variant;
using win32::Wide;
using win32::WithoutTypeInfo;

}  // namespace vexo::office
