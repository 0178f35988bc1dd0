#pragma once

namespace vexo {

// The range every PC has: the numbering of vexo.ini's [Optionen] and [Zaehler], a journal
// entry without a range of its own, a team connection without one.
inline constexpr char kStandardRange[] = "Standard";

}  // namespace vexo
