// Defines a drive letter through Wine's mount manager, as Wine's configuration tool
// does: backed by a host folder (its mount point) and, for a disk, a device file
// such as an image. A letter of type DRIVE_NO_ROOT_DIR with no folder is removed.
#pragma once

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

inline bool DefineWineDrive(wchar_t letter, ULONG type, const std::string& mountPoint,
                            const std::string& device = {}) {
  // The mount manager's request: this head, then the texts it points at.
  struct UnixDriveRequest {
    ULONG size;
    ULONG type;
    ULONG fs_type;
    DWORD serial;
    ULONGLONG unix_dev;
    WCHAR letter;
    USHORT mount_point_offset;
    USHORT device_offset;
    USHORT label_offset;
  };
  constexpr DWORD kDefineUnixDrive = CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
  std::vector<char> request(sizeof(UnixDriveRequest) + mountPoint.size() + 1 + device.size() + 1, '\0');
  UnixDriveRequest head{};
  head.size = static_cast<ULONG>(request.size());
  head.type = type;
  head.letter = static_cast<WCHAR>(std::towlower(letter));
  head.mount_point_offset = mountPoint.empty() ? 0 : sizeof(UnixDriveRequest);
  head.device_offset = device.empty() ? 0 : static_cast<USHORT>(sizeof(UnixDriveRequest) + mountPoint.size() + 1);
  std::copy(mountPoint.begin(), mountPoint.end(), request.begin() + sizeof(UnixDriveRequest));
  std::copy(device.begin(), device.end(), request.begin() + sizeof(UnixDriveRequest) + mountPoint.size() + 1);
  std::memcpy(request.data(), &head, sizeof(head));
  HANDLE manager = ::CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const BOOL done = ::DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                                      nullptr, 0, &returned, nullptr);
  ::CloseHandle(manager);
  return done != FALSE;
}
