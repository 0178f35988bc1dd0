#pragma once

// The machine's own answers behind the native Platform, one file per job on each system:
// files_and_folders.cpp, locking.cpp, clock_and_user.cpp, messages.cpp, module_and_text.cpp.
#include <string>

#include "platform.h"

namespace vexo::native {

std::string AppDataFolder();                                  // files_and_folders.cpp
std::string LogonUserName();                                  // clock_and_user.cpp
LocalTime Now();                                              // clock_and_user.cpp
LocalTime UtcNow();                                           // clock_and_user.cpp
std::string MachineName();                                    // clock_and_user.cpp
void ShowMessage(const std::string& text, MessageKind kind);  // messages.cpp

}  // namespace vexo::native
