// A sampling profiler for the benchmarks: a thread that stops the measured thread about every
// millisecond, walks its stack with the modules' unwind tables and records the return addresses.
// The samples are written as module!offset frames, innermost first, one sample a line; resolve
// them with the modules' symbol tables (bench/profile_report.py).
//
// Nothing that may take a lock runs while the measured thread is stopped: the unwind tables of the
// loaded modules are found beforehand (and again, after resuming, when an address lies outside them)
// and the samples go into memory reserved up front.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace addin_bench
{

#if defined(__x86_64__)
class CSamplingProfiler
{
public:
    // Samples the calling thread until Stop (or the destructor), then writes to `path`.
    explicit CSamplingProfiler(std::wstring path) : m_path(std::move(path))
    {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &m_target,
                          0, FALSE, DUPLICATE_SAME_ACCESS);
        m_frames.reserve(kMaxFrames * 200000);
        m_sampleEnds.reserve(200000);
        const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(::NtCurrentTeb());
        m_stackHigh = reinterpret_cast<DWORD64>(tib->StackBase);
        // The reserved stack below the committed part: TEB DeallocationStack.
        m_stackLow = *reinterpret_cast<const DWORD64*>(reinterpret_cast<const BYTE*>(::NtCurrentTeb()) + 0x1478);
        RefreshModules();
        m_thread = std::thread([this] { Run(); });
    }
    ~CSamplingProfiler() { Stop(); }
    CSamplingProfiler(const CSamplingProfiler&) = delete;
    CSamplingProfiler& operator=(const CSamplingProfiler&) = delete;

    // Paused samples are not taken (untimed parts of a benchmark).
    void Pause(bool paused) { m_paused = paused; }

    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        Write();
        ::CloseHandle(m_target);
    }

private:
    static constexpr size_t kMaxFrames = 96;

    struct Module
    {
        DWORD64 base;
        DWORD64 end;
        const RUNTIME_FUNCTION* functions;
        size_t count;
        size_t nameIndex;
    };
    struct Frame
    {
        size_t nameIndex;
        DWORD64 offset;
    };
    static constexpr size_t kUnknownModule = static_cast<size_t>(-1);

    // Module names are kept for good: a module unloaded later still names its samples.
    size_t NameIndex(const std::wstring& name)
    {
        for (size_t i = 0; i < m_names.size(); ++i)
        {
            if (m_names[i] == name)
                return i;
        }
        m_names.push_back(name);
        return m_names.size() - 1;
    }

    void RefreshModules()
    {
        HMODULE handles[1024];
        DWORD needed = 0;
        if (!::EnumProcessModules(::GetCurrentProcess(), handles, sizeof handles, &needed))
            return;
        std::vector<Module> modules;
        for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i)
        {
            MODULEINFO info{};
            if (!::GetModuleInformation(::GetCurrentProcess(), handles[i], &info, sizeof info))
                continue;
            const auto base = reinterpret_cast<DWORD64>(info.lpBaseOfDll);
            // Read with a call that fails instead of faulting: the measured thread may be unloading
            // the module meanwhile (a benchmark that loads and frees a DLL every iteration).
            IMAGE_DOS_HEADER dos{};
            IMAGE_NT_HEADERS64 nt{};
            if (!::ReadProcessMemory(::GetCurrentProcess(), info.lpBaseOfDll, &dos, sizeof dos, nullptr) ||
                !::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<const void*>(base + dos.e_lfanew), &nt,
                                     sizeof nt, nullptr))
                continue;
            const IMAGE_DATA_DIRECTORY& pdata = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
            wchar_t name[MAX_PATH] = {};
            ::GetModuleFileNameW(handles[i], name, MAX_PATH);
            const wchar_t* slash = std::wcsrchr(name, L'\\');
            modules.push_back(Module{base, base + info.SizeOfImage,
                                     reinterpret_cast<const RUNTIME_FUNCTION*>(base + pdata.VirtualAddress),
                                     pdata.Size / sizeof(RUNTIME_FUNCTION), NameIndex(slash ? slash + 1 : name)});
        }
        std::sort(modules.begin(), modules.end(), [](const Module& a, const Module& b) { return a.base < b.base; });
        m_modules.swap(modules);
    }

    const Module* FindModule(DWORD64 pc) const
    {
        auto it = std::upper_bound(m_modules.begin(), m_modules.end(), pc,
                                   [](DWORD64 value, const Module& m) { return value < m.base; });
        if (it == m_modules.begin())
            return nullptr;
        --it;
        return pc < it->end ? &*it : nullptr;
    }

    static const RUNTIME_FUNCTION* FindFunction(const Module& module, DWORD64 pc)
    {
        const DWORD rva = static_cast<DWORD>(pc - module.base);
        size_t low = 0;
        size_t high = module.count;
        while (low < high)
        {
            const size_t mid = (low + high) / 2;
            const RUNTIME_FUNCTION& f = module.functions[mid];
            if (rva < f.BeginAddress)
                high = mid;
            else if (rva >= f.EndAddress)
                low = mid + 1;
            else
                return &f;
        }
        return nullptr;
    }

    // Walks the stopped thread's stack into module!offset frames; false when an address lay in no
    // known module (the modules are then looked up again).
    bool Walk(CONTEXT context, std::vector<Frame>& frames) const
    {
        frames.clear();
        for (size_t depth = 0; depth < kMaxFrames && context.Rip; ++depth)
        {
            if (context.Rsp < m_stackLow || context.Rsp + 8 > m_stackHigh)
                return true;
            const Module* module = FindModule(context.Rip);
            if (!module)
            {
                frames.push_back(Frame{kUnknownModule, context.Rip});
                return false;
            }
            frames.push_back(Frame{module->nameIndex, context.Rip - module->base});
            const RUNTIME_FUNCTION* function = FindFunction(*module, context.Rip);
            if (!function)
            {
                context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
                context.Rsp += 8;
                continue;
            }
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, module->base, context.Rip,
                               const_cast<RUNTIME_FUNCTION*>(function), &context, &handlerData, &establisher,
                               nullptr);
        }
        return true;
    }

    void Run()
    {
        std::vector<Frame> frames;
        frames.reserve(kMaxFrames);
        while (!m_stop)
        {
            ::Sleep(1);
            if (m_paused)
                continue;
            if (::SuspendThread(m_target) == static_cast<DWORD>(-1))
                continue;
            CONTEXT context{};
            context.ContextFlags = CONTEXT_FULL;
            bool known = true;
            // The thread stops some time after the request: a sample taken once it paused is dropped.
            const bool stopped = ::GetThreadContext(m_target, &context) && !m_paused;
            if (stopped)
                known = Walk(context, frames);
            ::ResumeThread(m_target);
            if (!known)
                RefreshModules();
            if (!stopped || m_sampleEnds.size() == m_sampleEnds.capacity() ||
                m_frames.size() + frames.size() > m_frames.capacity())
                continue;
            m_frames.insert(m_frames.end(), frames.begin(), frames.end());
            m_sampleEnds.push_back(m_frames.size());
        }
    }

    void Write()
    {
        FILE* out = _wfopen(m_path.c_str(), L"a");
        if (!out)
            return;
        size_t begin = 0;
        for (size_t end : m_sampleEnds)
        {
            for (size_t i = begin; i < end; ++i)
            {
                const Frame& frame = m_frames[i];
                std::fprintf(out, "%ls!%llx ", frame.nameIndex == kUnknownModule ? L"?" : m_names[frame.nameIndex].c_str(),
                             static_cast<unsigned long long>(frame.offset));
            }
            std::fprintf(out, "\n");
            begin = end;
        }
        std::fclose(out);
    }

    std::wstring m_path;
    HANDLE m_target = nullptr;
    DWORD64 m_stackLow = 0;
    DWORD64 m_stackHigh = 0;
    std::vector<Module> m_modules;
    std::vector<std::wstring> m_names;
    std::vector<Frame> m_frames;
    std::vector<size_t> m_sampleEnds;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::thread m_thread;
};

#endif

// A profiler for one benchmark when OV_BENCH_PROFILE names a folder: the samples go to
// <folder>\<name>.txt. Does nothing otherwise.
class CProfileScope
{
public:
    explicit CProfileScope(const wchar_t* name)
    {
#if defined(__x86_64__)
        wchar_t folder[MAX_PATH] = {};
        if (::GetEnvironmentVariableW(L"OV_BENCH_PROFILE", folder, MAX_PATH) == 0)
            return;
        m_profiler = std::make_unique<CSamplingProfiler>(std::wstring(folder) + L"\\" + name + L".txt");
#else
        (void)name;
#endif
    }
    void Pause(bool paused)
    {
#if defined(__x86_64__)
        if (m_profiler)
            m_profiler->Pause(paused);
#else
        (void)paused;
#endif
    }

private:
#if defined(__x86_64__)
    std::unique_ptr<CSamplingProfiler> m_profiler;
#endif
};

} // namespace addin_bench
