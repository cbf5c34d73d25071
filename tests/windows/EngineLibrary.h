#pragma once

#include <windows.h>

#include <string>

#include "tests/windows/Checks.h"

using DllFunction = HRESULT(STDAPICALLTYPE*)();
using ClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// The DLL under test, loaded by the client beside COM, and its exports.
struct EngineLibrary {
  HMODULE module = nullptr;
  std::wstring path;
  DllFunction canUnloadNow = nullptr;
  DllFunction registerServer = nullptr;
  DllFunction unregisterServer = nullptr;
  ClassObjectFunction getClassObject = nullptr;
};

EngineLibrary LoadEngineLibrary(Checks& checks, const std::wstring& path);
