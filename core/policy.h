#pragma once

#include <string>

// Central configuration: values an administrator sets by Group Policy, Intune or the MSI in
// HKLM (or HKCU) \Software\Policies\Ostrak\Vexo. They override vexo.ini.
namespace vexo::policy {

inline constexpr char kKeyPath[] = "Software\\Policies\\Ostrak\\Vexo";
inline constexpr char kConnection[] = "Connection";  // as [Team] Connection
inline constexpr char kRange[] = "Range";            // as [Team] Range

// The value in force: the machine's, else the user's, blanks trimmed; empty when neither
// sets it.
std::string Value(const std::string& name);

}  // namespace vexo::policy
