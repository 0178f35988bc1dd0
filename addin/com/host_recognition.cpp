#include "host_recognition.h"

#include "dispatch.h"

namespace vexo::office {
namespace {

bool HasMember(IDispatch* object, const wchar_t* name) {
    DISPID id;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

}  // namespace

bool RecognizeHost(IDispatch* application, TadxOfficeHostApp& kind) {
    std::string name;
    try {
        name = Get(application, L"Name").ToText("Name");
    } catch (const Error&) {
    }
    if (name.find("InfoPath") != std::string::npos) return kind = ohaInfoPath, true;
    if (name.find("Excel") != std::string::npos) return kind = ohaExcel, true;
    if (name.find("Word") != std::string::npos) return kind = ohaWord, true;
    if (HasMember(application, L"XDocuments")) return kind = ohaInfoPath, true;
    if (HasMember(application, L"Workbooks")) return kind = ohaExcel, true;
    if (HasMember(application, L"Documents")) return kind = ohaWord, true;
    return false;
}

int MajorVersion(const std::string& version) {
    int major = 0;
    for (char c : version) {
        if (c < '0' || c > '9') break;
        major = major * 10 + (c - '0');
        if (major > 1000) break;
    }
    return major;
}

}  // namespace vexo::office
