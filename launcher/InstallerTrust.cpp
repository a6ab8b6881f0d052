#include "launcher/InstallerTrust.h"

#include "support/Log.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <atomic>
#include <vector>

namespace
{
std::atomic<InstallerTrust> g_trust{nullptr};

// Verifies the file's signature and gives the subject of its signing certificate.
bool VerifiedSigner(const std::wstring& file, std::wstring& subject)
{
    subject.clear();
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == ERROR_SUCCESS)
    {
        CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* certificate = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (certificate && certificate->pCert)
        {
            const DWORD flags = CERT_X500_NAME_STR;
            const DWORD size = ::CertGetNameStringW(certificate->pCert, CERT_NAME_RDN_TYPE, 0,
                                                    const_cast<DWORD*>(&flags), nullptr, 0);
            std::vector<wchar_t> name(size ? size : 1);
            ::CertGetNameStringW(certificate->pCert, CERT_NAME_RDN_TYPE, 0, const_cast<DWORD*>(&flags), name.data(),
                                 size);
            subject = name.data();
        }
    }
    else
    {
        LOG_WARNING << L"no valid signature, status 0x" << std::hex << static_cast<unsigned long>(status);
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return !subject.empty();
}
} // namespace

bool IsSignedBySameSigner(const std::wstring& installer, const std::wstring& launcher)
{
    CAutoFunTrace trace(L"IsSignedBySameSigner");
    std::wstring installerSigner;
    std::wstring launcherSigner;
    if (!VerifiedSigner(installer, installerSigner) || !VerifiedSigner(launcher, launcherSigner))
        return false;
    return installerSigner == launcherSigner;
}

InstallerTrust SetInstallerTrust(InstallerTrust trust)
{
    return g_trust.exchange(trust);
}

bool IsInstallerTrusted(const std::wstring& installer, const std::wstring& launcher)
{
    if (InstallerTrust trust = g_trust.load())
        return trust(installer, launcher);
    return IsSignedBySameSigner(installer, launcher);
}
