/*
 * Creates the shell's link object, fills it through IShellLinkW and saves it through the
 * IPersistFile interface of the same object. CoCreateInstance needs COM running on the calling
 * thread, so a ComApartment must be alive around CreateShellLink.
 */
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

#include "platform/shell/ShellLink.h"
#include "platform/win32/WideText.h"

namespace platform {

const char* ShellLinkExtension() { return ".lnk"; }

bool CreateShellLink(const std::string& path, const ShellLinkFields& fields, std::string& problem) {
  IShellLinkW* link = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link));
  if (FAILED(result)) {
    problem = "the shell cannot make links (error " + std::to_string(result) + ")";
    return false;
  }
  link->SetShowCmd(fields.showCommand);
  // The temporary wide string lives until the end of the statement, long enough for the call.
  if (!fields.target.empty()) link->SetPath(win32::WideFromUtf8(fields.target).c_str());
  if (!fields.arguments.empty()) link->SetArguments(win32::WideFromUtf8(fields.arguments).c_str());
  if (!fields.workingDirectory.empty()) {
    link->SetWorkingDirectory(win32::WideFromUtf8(fields.workingDirectory).c_str());
  }
  if (!fields.iconPath.empty()) link->SetIconLocation(win32::WideFromUtf8(fields.iconPath).c_str(), fields.iconIndex);
  IPersistFile* file = nullptr;
  // This takes a second reference to the object, so `file` and `link` are each released once.
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(result)) {
    result = file->Save(win32::WideFromUtf8(path).c_str(), TRUE);
    file->Release();
  }
  link->Release();
  // `result` holds the failure of either QueryInterface or Save; Save is skipped when the first
  // one fails.
  if (FAILED(result)) problem = "cannot save " + path + " (error " + std::to_string(result) + ")";
  return SUCCEEDED(result);
}

// S_FALSE, returned when the thread already has COM, counts as success and also needs its
// CoUninitialize. After a failure, such as a different threading model, there must be none.
ComApartment::ComApartment() { initialised_ = SUCCEEDED(CoInitialize(nullptr)); }

ComApartment::~ComApartment() {
  if (initialised_) CoUninitialize();
}

}  // namespace platform
