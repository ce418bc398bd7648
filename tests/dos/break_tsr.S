// BRKTSR.COM, for tests only: stays resident and raises int 1Bh when the keyboard
// sends Ctrl with the Scroll Lock / Break key (scan code 46h), as a PC BIOS does
// and DOSBox's does not.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    jmp Install

OldKeyboard:
    .word 0, 0
Break:
    .byte 0

KeyboardHandler:
    pushw %ax
    pushw %ds
    inb $0x60, %al
    cmpb $0x46, %al
    jne 1f
    movw $0x40, %ax
    movw %ax, %ds
    testb $0x04, 0x17               // BIOS keyboard flags: Ctrl is down
    jz 1f
    movb $1, %cs:Break
1:  popw %ds
    popw %ax
    pushfw
    lcall *%cs:OldKeyboard          // the BIOS handles the key as always
    cmpb $0, %cs:Break
    je 2f
    movb $0, %cs:Break
    int $0x1B
2:  iret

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
