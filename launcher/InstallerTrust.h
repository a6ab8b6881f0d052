// Whether an installer from the update folder may run: the folder is the user's to write, so only an
// installer whose Authenticode signature verifies and whose signing certificate is the very one the
// launcher itself is signed with is run (a certificate of another key with the same subject name is
// another signer). An unsigned installer, or an unsigned launcher, is refused.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// True when both files carry a valid signature by the same certificate. The installer is read through
// its open handle (the file that will run, not whatever its path names later); its path tells the
// kind of file.
bool IsSignedBySameSigner(HANDLE installer, const std::wstring& installerPath, const std::wstring& launcher);

// The same signer: both certificates given (DER) and equal byte for byte.
bool IsSameSigningCertificate(const std::vector<BYTE>& a, const std::vector<BYTE>& b);

// Seam for tests, which cannot sign; null in production (IsSignedBySameSigner). Returns the previous.
using InstallerTrust = bool (*)(HANDLE installer, const std::wstring& installerPath,
                                const std::wstring& launcher);
InstallerTrust SetInstallerTrust(InstallerTrust trust);
bool IsInstallerTrusted(HANDLE installer, const std::wstring& installerPath, const std::wstring& launcher);
