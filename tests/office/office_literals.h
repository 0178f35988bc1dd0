#pragma once

// Office's interface IDs, DISPIDs, enumeration values and vtable layouts, written out once for
// the fake Office hosts and the tests as Office's own documentation and type libraries give
// them: the Add-in Designer library MSADDNDR.DLL (IDTExtensibility2), the MSO library (ribbon,
// command bars), the Word 8.x and Excel 1.x libraries (application events), as Microsoft's
// reference pages and the bindings generated from those libraries show them. They are not
// taken from the add-in's own declarations (addin/com/office_interfaces.h) on purpose: a wrong
// value there must make a test fail instead of being shared by the fake.
#include <oaidl.h>
#include <windows.h>

namespace vexo::fake::documented {

// IDTExtensibility2 (MSADDNDR.DLL, type-library name _IDTExtensibility2).
inline constexpr IID IID_IDTExtensibility2 = {
    0xB65AD801, 0xABAF, 0x11D0, {0xBB, 0x8B, 0x00, 0xA0, 0xC9, 0x0F, 0x27, 0x44}};
// Ribbon (MSO 2.4 and later, Office 12).
inline constexpr IID IID_IRibbonExtensibility = {
    0x000C0396, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IRibbonUI = {
    0x000C03A7, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IRibbonControl = {
    0x000C0395, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Event dispinterfaces: _CommandBarButtonEvents (MSO), Word's ApplicationEvents2/3/4, Excel's
// AppEvents.
inline constexpr IID DIID_CommandBarButtonEvents = {
    0x000C0351, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID DIID_WordApplicationEvents2 = {
    0x000209FE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID DIID_WordApplicationEvents3 = {
    0x00020A00, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID DIID_WordApplicationEvents4 = {
    0x00020A01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID DIID_ExcelAppEvents = {
    0x00024413, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace dispid {
// _CommandBarButtonEvents.Click(Ctrl, CancelDefault)
inline constexpr DISPID kButtonClick = 1;
// Word ApplicationEvents2/3/4
inline constexpr DISPID kWordDocumentOpen = 4;
inline constexpr DISPID kWordDocumentBeforeClose = 6;
inline constexpr DISPID kWordNewDocument = 9;
inline constexpr DISPID kWordWindowSelectionChange = 12;
// Excel AppEvents
inline constexpr DISPID kExcelSheetSelectionChange = 0x616;
inline constexpr DISPID kExcelNewWorkbook = 0x61D;
inline constexpr DISPID kExcelWorkbookOpen = 0x61F;
inline constexpr DISPID kExcelWorkbookBeforeClose = 0x622;
// _IDTExtensibility2 through IDispatch
inline constexpr DISPID kOnConnection = 1;
inline constexpr DISPID kOnDisconnection = 2;
inline constexpr DISPID kOnAddInsUpdate = 3;
inline constexpr DISPID kOnStartupComplete = 4;
inline constexpr DISPID kOnBeginShutdown = 5;
// IRibbonExtensibility.GetCustomUI
inline constexpr DISPID kGetCustomUI = 1;
// COMAddIn.Object
inline constexpr DISPID kComAddInObject = 7;
}  // namespace dispid

// ext_ConnectMode and ext_DisconnectMode as Office's library defines them.
inline constexpr LONG ext_cm_AfterStartup = 0;
inline constexpr LONG ext_cm_Startup = 1;
inline constexpr LONG ext_dm_HostShutdown = 0;
inline constexpr LONG ext_dm_UserClosed = 1;

// MsoBarProtection, MsoButtonStyle, MsoControlType; the built-in Save As dialogs.
inline constexpr long msoBarNoCustomize = 1;
inline constexpr long msoButtonAutomatic = 0;
inline constexpr long msoButtonIcon = 1;
inline constexpr long msoButtonIconAndCaption = 3;
inline constexpr long msoControlButton = 1;
inline constexpr long msoControlPopup = 10;
inline constexpr long xlDialogSaveAs = 5;
inline constexpr long wdDialogFileSaveAs = 84;

// The vtables, slot 7 on (after IDispatch); enum parameters travel as 32-bit integers.
struct IDTExtensibility2 : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* application, LONG connect_mode,
                                                   IDispatch* addin_inst, SAFEARRAY** custom) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnDisconnection(LONG remove_mode, SAFEARRAY** custom) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnAddInsUpdate(SAFEARRAY** custom) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnStartupComplete(SAFEARRAY** custom) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnBeginShutdown(SAFEARRAY** custom) = 0;
};

struct IRibbonExtensibility : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE GetCustomUI(BSTR ribbon_id, BSTR* ribbon_xml) = 0;
};

struct IRibbonUI : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Invalidate() = 0;
    virtual HRESULT STDMETHODCALLTYPE InvalidateControl(BSTR control_id) = 0;
};

struct IRibbonControl : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Context(IDispatch** context) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Tag(BSTR* tag) = 0;
};

}  // namespace vexo::fake::documented
