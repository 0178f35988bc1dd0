#include "error.h"

namespace vexo {

std::string MessageOf(std::exception_ptr failure) noexcept {
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "Unbekannter Fehler";
        }
    } catch (...) {
        return {};  // no memory for the text
    }
}

}  // namespace vexo
