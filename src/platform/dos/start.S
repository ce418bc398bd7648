// The few pieces of MORVISK.COM that C++ cannot express: the entry point, the
// interrupt calls, the Ctrl-Break handler and the memory routines that the
// compiler may call. Built with g++ -m16: 32-bit code run in real mode.
    .code16gcc

// ---- Entry: DOS starts a .COM at offset 0x100 with CS = DS = ES = SS ----
    .section .text.start, "ax"
    .globl _start
_start:
    cld
    movzwl %sp, %esp            // the compiler addresses the stack through ESP
    movw $__bss_start, %di      // all program data starts zero
    movw $__bss_end, %cx
    subw %di, %cx
    xorw %ax, %ax
    rep stosb
    call DosMain
    movw $0x4C00, %ax           // DosMain does not return; if it did, end quietly
    int $0x21

// ---- Interrupt calls: void IntNN(Registers*) ----
// Registers: ax bx cx dx si di ds es flags, 16 bits each. Every register is passed
// in and read back, since BIOSes differ in what they clobber (BP, DS on some).
    .text
    .globl Int10, Int16, Int21
Int10:
    movl $Trap10, TrapTarget
    jmp CallTrap
Int16:
    movl $Trap16, TrapTarget
    jmp CallTrap
Int21:
    movl $Trap21, TrapTarget
    jmp CallTrap

Trap10:
    int $0x10
    ret
Trap16:
    int $0x16
    ret
Trap21:
    int $0x21
    ret

CallTrap:
    pushal
    pushw %ds
    pushw %es
    movl 40(%esp), %ebx         // the Registers*: above the return address, 32 + 4 bytes saved
    movw %bx, TrapRegisters
    movw 14(%bx), %es
    movw 8(%bx), %si
    movw 10(%bx), %di
    movw 0(%bx), %ax
    movw 4(%bx), %cx
    movw 6(%bx), %dx
    pushw 12(%bx)
    movw 2(%bx), %bx
    popw %ds
    call *%cs:TrapTarget
    pushfw
    pushw %ds
    pushw %bx
    movw %cs, %bx               // in a .COM our data segment is the code segment
    movw %bx, %ds
    movw TrapRegisters, %bx
    popw 2(%bx)
    popw 12(%bx)
    popw 16(%bx)
    movw %ax, 0(%bx)
    movw %cx, 4(%bx)
    movw %dx, 6(%bx)
    movw %si, 8(%bx)
    movw %di, 10(%bx)
    movw %es, 14(%bx)
    popw %es
    popw %ds
    popal
    cld
    ret

// ---- Ctrl-Break (int 1Bh) and DOS's break (int 23h): only set the flag ----
// Entered with any DS, so the flag is reached through CS.
    .code16
    .globl BreakHandler
BreakHandler:
    movb $1, %cs:BreakRequested
    iret

// ---- DOS's critical error (int 24h): fail the call, so it returns its error ----
    .globl CriticalErrorHandler
CriticalErrorHandler:
    movb $3, %al
    iret
    .code16gcc

// ---- Memory routines the compiler may call (cdecl) ----
    .globl memcpy, memmove, memset
memcpy:
memmove:
    pushl %esi
    pushl %edi
    movl 12(%esp), %edi
    movl 16(%esp), %esi
    movl 20(%esp), %ecx
    movl %edi, %eax
    cmpl %esi, %edi
    jbe 1f
    leal -1(%esi,%ecx), %esi    // overlapping upwards: copy from the end
    leal -1(%edi,%ecx), %edi
    std
    rep movsb
    cld
    jmp 2f
1:  rep movsb
2:  popl %edi
    popl %esi
    ret

memset:
    pushl %edi
    movl 8(%esp), %edi
    movl 12(%esp), %eax
    movl 16(%esp), %ecx
    pushl %edi
    rep stosb
    popl %eax
    popl %edi
    ret

    .bss
TrapTarget:                     // a 32-bit near pointer: the call through it is calll
    .skip 4
TrapRegisters:
    .skip 2

    .section .note.GNU-stack, "", @progbits
