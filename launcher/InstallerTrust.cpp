/*
 * Decides whether an installer may run by comparing signing certificates.
 * VerifiedSigningCertificate runs WinVerifyTrust on a file, through its open handle when one is
 * given, and copies the signer's DER certificate out of the verification state before closing that
 * state. IsSignedBySameSigner applies it to the installer's handle and to the launcher's path, and
 * requires non-empty, byte-equal results. IsInstallerTrusted calls a replaceable function pointer
 * kept in an atomic, and falls back to that check when none is set.
 */
#include "launcher/InstallerTrust.h"

#include "support/Log.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <atomic>

namespace
{
// Null unless a test installed a replacement; atomic, so a swap from another thread is seen whole.
std::atomic<InstallerTrust> g_trust{nullptr};

// Verifies the file's signature (through its handle when one is given) and gives the signing
// certificate as DER; empty when the signature does not verify.
std::vector<BYTE> VerifiedSigningCertificate(HANDLE file, const std::wstring& path)
{
    std::vector<BYTE> encoded;
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    fileInfo.hFile = file;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // VERIFY keeps the verification state open in hWVTStateData so the signer's certificate can be
    // read below; the CLOSE call at the end frees it, whether or not verification succeeded.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window means no interactive user; together with WTD_UI_NONE, no
    // dialog is shown.
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == ERROR_SUCCESS)
    {
        CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        // Signer 0, then that signer's certificate 0, which is the signing certificate itself; any
        // step may yield null, and then encoded stays empty.
        CRYPT_PROVIDER_SGNR* signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* certificate = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (certificate && certificate->pCert && certificate->pCert->pbCertEncoded)
            encoded.assign(certificate->pCert->pbCertEncoded,
                           certificate->pCert->pbCertEncoded + certificate->pCert->cbCertEncoded);
    }
    else
    {
        LOG_WARNING << L"no valid signature, status 0x" << std::hex << static_cast<unsigned long>(status);
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return encoded;
}
} // namespace

bool IsSameSigningCertificate(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    // Two empty certificates are not one signer; without this test an unsigned installer would
    // match an unsigned launcher.
    return !a.empty() && a == b;
}

bool IsSignedBySameSigner(HANDLE installer, const std::wstring& installerPath, const std::wstring& launcher)
{
    CAutoFunTrace trace(L"IsSignedBySameSigner");
    if (!installer || installer == INVALID_HANDLE_VALUE)
        return false;
    const std::vector<BYTE> installerSigner = VerifiedSigningCertificate(installer, installerPath);
    if (installerSigner.empty())
        return false;
    // The running launcher's file cannot be replaced while its image is mapped.
    return IsSameSigningCertificate(installerSigner, VerifiedSigningCertificate(nullptr, launcher));
}

InstallerTrust SetInstallerTrust(InstallerTrust trust)
{
    return g_trust.exchange(trust);
}

bool IsInstallerTrusted(HANDLE installer, const std::wstring& installerPath, const std::wstring& launcher)
{
    // A test's function replaces the whole signature check.
    if (InstallerTrust trust = g_trust.load())
        return trust(installer, installerPath, launcher);
    return IsSignedBySameSigner(installer, installerPath, launcher);
}
