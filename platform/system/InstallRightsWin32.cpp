/*
 * Tests the caller's token for two built-in groups, building a SID for each test; a failed call
 * counts as not being a member.
 */
#include <windows.h>

#include "platform/system/InstallRights.h"
#include "platform/system/SystemFolders.h"

namespace platform {

namespace {

bool IsMemberOf(DWORD aliasGroup) {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID group = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, aliasGroup, 0, 0, 0, 0, 0, 0, &group)) {
    return false;
  }
  BOOL member = FALSE;
  // A null token means the caller's own identity. A group present but disabled in the token does
  // not count.
  if (!CheckTokenMembership(nullptr, group, &member)) member = FALSE;
  FreeSid(group);
  return member != FALSE;
}

}  // namespace

bool HasInstallRights() {
  if (!IsWindowsNt()) return true;
  return IsMemberOf(DOMAIN_ALIAS_RID_ADMINS) || IsMemberOf(DOMAIN_ALIAS_RID_POWER_USERS);
}

}  // namespace platform
