// Loading a library from the folder of another module.
#include "addin/core/DLLHandle.h"

#include "support/Log.h"
#include "support/Paths.h"

namespace
{
HMODULE LoadFromPath(const CMyString& path)
{
    // The plain load comes first. The flagged loads follow only if it fails, in the order listed,
    // and the first module any of them gives is kept.
    if (HMODULE module = ::LoadLibraryW(path))
        return module;
    const DWORD fallbacks[] = {LOAD_WITH_ALTERED_SEARCH_PATH,
                               0x00000100 /* LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR */,
                               0x00001000 /* LOAD_LIBRARY_SEARCH_DEFAULT_DIRS */};
    for (DWORD flags : fallbacks)
    {
        if (HMODULE module = ::LoadLibraryExW(path, nullptr, flags))
            return module;
    }
    return nullptr;
}
} // namespace

void CDLLHandle::Load(const wchar_t* name, HMODULE locator, bool force)
{
    CAutoFunTrace trace(L"CDLLHandle::Load");
    if (!name)
        return;
    // The previous module is let go before anything else. A Load that then fails therefore leaves
    // the handle empty rather than still holding the old module.
    m_owned.Reset();
    m_borrowed = nullptr;
    if (!force)
    {
        if (HMODULE loaded = ::GetModuleHandleW(name))
        {
            m_borrowed = loaded;
            return;
        }
    }
    CMyString path;
    GetModuleRelativePath(locator, name, path);
    // When no path can be formed, or the path does not fit in MAX_PATH, the handle is left empty
    // and no load is tried.
    if (path.IsEmpty() || path.GetLength() >= MAX_PATH)
        return;
    m_owned.Reset(LoadFromPath(path));
    if (!m_owned)
        LOG_WARNING << L"cannot load " << path.GetString() << L", error " << ::GetLastError();
}
