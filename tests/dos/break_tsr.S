// BRKTSR.COM, for tests only: stays resident and raises the break interrupts as a
// PC would, which DOSBox does not: int 1Bh for Ctrl with the Scroll Lock / Break
// key (scan code 46h), as the BIOS does, and int 23h for Ctrl-C (scan code 2Eh),
// as DOS does when it finds a Ctrl-C.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    jmp Install

OldKeyboard:
    .word 0, 0
Break:
    .byte 0                         // the interrupt to raise, or 0

KeyboardHandler:
    pushw %ax
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    testb $0x04, 0x17               // BIOS keyboard flags: Ctrl is down
    jz 1f
    inb $0x60, %al
    cmpb $0x46, %al
    jne 2f
    movb $0x1B, %cs:Break
2:  cmpb $0x2E, %al
    jne 1f
    movb $0x23, %cs:Break
1:  popw %ds
    popw %ax
    pushfw
    lcall *%cs:OldKeyboard          // the BIOS handles the key as always
    cmpb $0x1B, %cs:Break
    jne 3f
    movb $0, %cs:Break
    int $0x1B
3:  cmpb $0x23, %cs:Break
    jne 4f
    movb $0, %cs:Break
    int $0x23
4:  iret

Install:
    movw $0x3509, %ax
    int $0x21
    movw %bx, OldKeyboard
    movw %es, OldKeyboard+2
    movw $0x2509, %ax
    movw $KeyboardHandler, %dx
    int $0x21
    movw $(Install - _start + 0x100 + 15) / 16, %dx  // paragraphs kept, PSP included
    movw $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
