// Whether an installer from the update folder may run: the folder is the user's to write, so only an
// installer whose Authenticode signature verifies and names the same signer as the launcher itself
// is run. An unsigned installer, or an unsigned launcher, is refused.
#pragma once

#include <string>

// True when both files carry a valid signature by the same signer (the subject of the signing
// certificate).
bool IsSignedBySameSigner(const std::wstring& installer, const std::wstring& launcher);

// Seam for tests, which cannot sign; null in production (IsSignedBySameSigner). Returns the previous.
using InstallerTrust = bool (*)(const std::wstring& installer, const std::wstring& launcher);
InstallerTrust SetInstallerTrust(InstallerTrust trust);
bool IsInstallerTrusted(const std::wstring& installer, const std::wstring& launcher);
