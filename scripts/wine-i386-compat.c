/*
 * Preloaded into Wine's 32-bit processes under qemu-i386 (scripts/wine-i386.sh): it makes up for
 * two ways in which Debian's user-mode emulator differs from a 32-bit kernel, each of which
 * corrupts a Wine process.
 *
 * - The thread-local descriptors set with set_thread_area live in one table for the whole process,
 *   not one per thread, so a segment register loaded again gets the descriptor of the thread that
 *   set it last. Wine loads %fs (its TEB) on every return from a system call, and %gs (the C
 *   library's thread pointer) whenever it restores a context, after every exception it handles:
 *   a thread would go on with the TEB and the C library state of the newest thread. So Wine is
 *   made to give each TEB a descriptor of its own in the local descriptor table (its way where
 *   set_thread_area is not to be had), and each thread's %gs is moved to a local descriptor of its
 *   own. Only while a thread starts another does it use the shared one, under a lock, since the C
 *   library gives the new thread the descriptor its creator has in %gs.
 * - Signal contexts carry no trap number (-1), so Wine would take every page fault for an illegal
 *   instruction. The number is filled in from the signal and its code before Wine's handler runs.
 *
 * Built with gcc -m32 and no C library headers (the machine has only 64-bit ones), linked against
 * the i386 C library of the emulated root.
 */

typedef unsigned int u32;

#define NULL ((void *)0)
#define RTLD_NEXT ((void *)-1l)
#define ENOSYS 38
#define SYS_modify_ldt 123
#define SYS_sched_yield 158
#define SYS_rt_sigprocmask 175
#define SYS_set_thread_area 243
#define SIG_SETMASK 2

#define SIGILL 4
#define SIGTRAP 5
#define SIGBUS 7
#define SIGFPE 8
#define SIGSEGV 11
#define SA_SIGINFO 4
#define SI_KERNEL 0x80
#define SEGV_MAPERR 1
#define SEGV_ACCERR 2
#define FPE_INTDIV 1
#define FPE_INTOVF 2
#define TRAP_BRKPT 1
#define TRAP_TRACE 2

/* x86 trap numbers as a 32-bit kernel reports them */
enum { TRAP_DIVIDE = 0, TRAP_TRACE_FLT = 1, TRAP_BREAKPOINT = 3, TRAP_OVERFLOW = 4, TRAP_INVALID_OP = 6,
       TRAP_PROTECTION = 13, TRAP_PAGE_FAULT = 14, TRAP_FPU = 16 };

/* i386 ucontext_t: flags, link, stack (3 words), then the general registers */
#define UC_GREGS_OFFSET 20
#define REG_TRAPNO 12

struct k_siginfo
{
    int si_signo;
    int si_errno;
    int si_code;
};

/* the C library's struct sigaction on i386 */
struct libc_sigaction
{
    void (*handler)(int, struct k_siginfo *, void *);
    u32 mask[32];
    int flags;
    void (*restorer)(void);
};

extern int *__errno_location(void);
extern void *dlsym(void *handle, const char *name);
extern int unsetenv(const char *name);
extern int pthread_key_create(u32 *key, void (*destructor)(void *));
extern int pthread_setspecific(u32 key, const void *value);
extern void *malloc(unsigned int size);
extern void free(void *ptr);

/* the kernel's struct user_desc */
struct user_desc
{
    u32 entry_number;
    u32 base_addr;
    u32 limit;
    u32 seg_32bit : 1;
    u32 contents : 2;
    u32 read_exec_only : 1;
    u32 limit_in_pages : 1;
    u32 seg_not_present : 1;
    u32 useable : 1;
};

static long raw_syscall(long number, long a, long b, long c, long d)
{
    long ret;
    __asm__ volatile("pushl %%ebx\n\tmovl %2,%%ebx\n\tint $0x80\n\tpopl %%ebx"
                     : "=a"(ret)
                     : "0"(number), "r"(a), "c"(b), "d"(c), "S"(d)
                     : "memory");
    return ret;
}

/* ---- a %gs of each thread's own ---------------------------------------------------------- */

/* Wine takes local descriptors from entry 512 on when %gs holds a local one; ours are below. */
#define FIRST_GS_ENTRY 1
#define GS_ENTRIES 511

static volatile int gs_entry_used[FIRST_GS_ENTRY + GS_ENTRIES];
static u32 gs_entry_key;
static u32 shared_gs;        /* the C library's thread-local descriptor */
static volatile int shared_gs_lock;

static u32 get_gs(void)
{
    u32 selector = 0;
    __asm__ volatile("movw %%gs,%w0" : "+r"(selector));
    return selector;
}

static void set_gs(u32 selector)
{
    __asm__ volatile("movw %w0,%%gs" ::"r"(selector));
}

static u32 thread_pointer(void)
{
    u32 self;
    __asm__ volatile("movl %%gs:0,%0" : "=r"(self));
    return self;
}

static void fill_data_descriptor(struct user_desc *desc, u32 entry, u32 base)
{
    desc->entry_number = entry;
    desc->base_addr = base;
    desc->limit = 0xfffff;
    desc->seg_32bit = 1;
    desc->contents = 0;
    desc->read_exec_only = 0;
    desc->limit_in_pages = 1;
    desc->seg_not_present = 0;
    desc->useable = 1;
}

static void release_gs_entry(void *entry)
{
    __atomic_store_n(&gs_entry_used[(int)(long)entry], 0, __ATOMIC_RELEASE);
}

/* Moves the calling thread's %gs to a local descriptor of its own with the same base; a thread
 * for which none is left keeps the shared one. */
static void own_gs(void)
{
    struct user_desc desc;
    int entry;

    for (entry = FIRST_GS_ENTRY; entry < FIRST_GS_ENTRY + GS_ENTRIES; entry++)
        if (!__atomic_exchange_n(&gs_entry_used[entry], 1, __ATOMIC_ACQ_REL)) break;
    if (entry == FIRST_GS_ENTRY + GS_ENTRIES) return;

    fill_data_descriptor(&desc, entry, thread_pointer());
    if (raw_syscall(SYS_modify_ldt, 0x11, (long)&desc, sizeof(desc), 0) < 0)
    {
        release_gs_entry((void *)(long)entry);
        return;
    }
    set_gs((entry << 3) | 7);
    pthread_setspecific(gs_entry_key, (void *)(long)entry);
}

struct thread_start
{
    void *(*routine)(void *);
    void *arg;
    u32 signal_mask[2];
};

static void *start_with_own_gs(void *param)
{
    struct thread_start start = *(struct thread_start *)param;

    free(param);
    own_gs();
    raw_syscall(SYS_rt_sigprocmask, SIG_SETMASK, (long)start.signal_mask, 0, 8);
    return start.routine(start.arg);
}

/* The C library starts the new thread with the descriptor number in the creator's %gs, pointed at
 * the new thread's block. So the creator points the shared descriptor at its own block and loads
 * it for the call, with every signal blocked (a signal's return would load it again) and no other
 * thread doing the same; the new thread gets the creator's signal mask back when it starts. */
int pthread_create(void *thread, const void *attr, void *(*routine)(void *), void *arg)
{
    static int (*real)(void *, const void *, void *(*)(void *), void *);
    static const u32 all_signals[2] = {0xffffffff, 0xffffffff};
    struct thread_start *start;
    struct user_desc desc;
    u32 own = get_gs(), signal_mask[2];
    int ret;

    if (!real) real = dlsym(RTLD_NEXT, "pthread_create");
    if (!shared_gs || own == shared_gs || !(start = malloc(sizeof(*start))))
        return real(thread, attr, routine, arg);
    start->routine = routine;
    start->arg = arg;

    raw_syscall(SYS_rt_sigprocmask, SIG_SETMASK, (long)all_signals, (long)signal_mask, 8);
    start->signal_mask[0] = signal_mask[0];
    start->signal_mask[1] = signal_mask[1];
    while (__atomic_exchange_n(&shared_gs_lock, 1, __ATOMIC_ACQUIRE)) raw_syscall(SYS_sched_yield, 0, 0, 0, 0);
    fill_data_descriptor(&desc, shared_gs >> 3, thread_pointer());
    raw_syscall(SYS_set_thread_area, (long)&desc, 0, 0, 0);
    set_gs(shared_gs);

    ret = real(thread, attr, start_with_own_gs, start);

    set_gs(own);
    __atomic_store_n(&shared_gs_lock, 0, __ATOMIC_RELEASE);
    raw_syscall(SYS_rt_sigprocmask, SIG_SETMASK, (long)signal_mask, 0, 8);
    if (ret) free(start);
    return ret;
}
/* ---- Wine's TEB descriptor --------------------------------------------------------------- */

/* Wine asks for a thread-local descriptor through syscall(); without one it uses local ones. */
long syscall(long number, long a, long b, long c, long d, long e, long f)
{
    static long (*real)(long, long, long, long, long, long, long);

    if (number == SYS_set_thread_area)
    {
        *__errno_location() = ENOSYS;
        return -1;
    }
    if (!real) real = dlsym(RTLD_NEXT, "syscall");
    return real(number, a, b, c, d, e, f);
}

/* ---- trap numbers ------------------------------------------------------------------------ */

#define HANDLED_SIGNALS 32
static void (*wine_handlers[HANDLED_SIGNALS])(int, struct k_siginfo *, void *);

static int trap_number(const struct k_siginfo *info)
{
    switch (info->si_signo)
    {
    case SIGSEGV:
        if (info->si_code == SEGV_MAPERR || info->si_code == SEGV_ACCERR) return TRAP_PAGE_FAULT;
        return TRAP_PROTECTION;
    case SIGBUS: return TRAP_PROTECTION;
    case SIGILL: return TRAP_INVALID_OP;
    case SIGFPE:
        if (info->si_code == FPE_INTDIV) return TRAP_DIVIDE;
        if (info->si_code == FPE_INTOVF) return TRAP_OVERFLOW;
        return TRAP_FPU;
    case SIGTRAP: return info->si_code == TRAP_TRACE ? TRAP_TRACE_FLT : TRAP_BREAKPOINT;
    }
    return -1;
}

static void fill_trap_number(int signal, struct k_siginfo *info, void *context)
{
    u32 *gregs = (u32 *)((char *)context + UC_GREGS_OFFSET);

    if (gregs[REG_TRAPNO] == 0xffffffff) gregs[REG_TRAPNO] = trap_number(info);
    wine_handlers[signal](signal, info, context);
}

static int fault_signal(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE || signal == SIGTRAP;
}

int sigaction(int signal, const struct libc_sigaction *act, struct libc_sigaction *old)
{
    static int (*real)(int, const struct libc_sigaction *, struct libc_sigaction *);
    struct libc_sigaction ours;
    void (*previous)(int, struct k_siginfo *, void *);
    int ret;

    if (!real) real = dlsym(RTLD_NEXT, "sigaction");
    if (!fault_signal(signal)) return real(signal, act, old);

    previous = wine_handlers[signal];
    if (act && (act->flags & SA_SIGINFO) && act->handler)
    {
        ours = *act;
        ours.handler = fill_trap_number;
        wine_handlers[signal] = act->handler;
        act = &ours;
    }
    else if (act)
        wine_handlers[signal] = NULL;
    ret = real(signal, act, old);
    if (ret)
        wine_handlers[signal] = previous;
    else if (old && old->handler == fill_trap_number)
        old->handler = previous;
    return ret;
}

/* ---- start-up ---------------------------------------------------------------------------- */

__attribute__((constructor)) static void start_up(void)
{
    /* 64-bit children run natively: the library is not theirs. */
    unsetenv("LD_PRELOAD");
    shared_gs = get_gs();
    pthread_key_create(&gs_entry_key, release_gs_entry);
    own_gs();
    /* The preloader leaves a thread-local descriptor in %fs, which Wine would keep for its TEBs. */
    __asm__ volatile("movw %w0,%%fs" ::"r"(0));
}
