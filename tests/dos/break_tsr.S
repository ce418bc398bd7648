// BRKTSR.COM, for tests only: stays resident and raises the break interrupts as a
// PC would, which DOSBox does not. Ctrl with the Scroll Lock / Break key (scan
// code 46h) is a Ctrl-Break, delivered as a PC BIOS delivers it: the keyboard
// buffer emptied, the BIOS break flag set, int 1Bh, and the word 0000h queued
// after it. It lands at the worst moment for the program: held until the program
// next asks whether a key is waiting (int 16h function 01h or 11h) and delivered
// just before that is answered, so the wait ends with the 0000h word and the
// break flag both there. Ctrl-C (scan code 2Eh) raises int 23h at once, as DOS
// does when it finds a Ctrl-C.
#include "tsr.inc"
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    jmp Install

OldKeyboard:
    .word 0, 0
OldKeyboardBios:
    .word 0, 0
BreakHeld:
    .byte 0                         // a Ctrl-Break waits for the program's next key check
DosBreak:
    .byte 0                         // a Ctrl-C to raise once the BIOS has the key

// BIOS data, in segment 40h.
    .set KeyboardFlags, 0x17
    .set BufferHead, 0x1A
    .set BufferTail, 0x1C
    .set BreakFlag, 0x71
    .set BufferStart, 0x80
    .set BufferEnd, 0x82

KeyboardHandler:
    pushw %ax
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    testb $0x04, KeyboardFlags      // Ctrl is down
    jz 1f
    inb $0x60, %al
    cmpb $0x46, %al
    jne 2f
    movb $1, %cs:BreakHeld
2:  cmpb $0x2E, %al
    jne 1f
    movb $1, %cs:DosBreak
1:  popw %ds
    popw %ax
    pushfw
    lcall *%cs:OldKeyboard          // the BIOS handles the key as always
    cmpb $0, %cs:DosBreak
    je 3f
    movb $0, %cs:DosBreak
    int $0x23
3:  iret

KeyboardBiosHandler:
    cmpb $0, %cs:BreakHeld
    je 4f
    cmpb $0x01, %ah
    je 5f
    cmpb $0x11, %ah
    jne 4f
5:  movb $0, %cs:BreakHeld
    pushw %bx
    pushw %ds
    movw $0x40, %bx
    movw %bx, %ds
    movw BufferTail, %bx
    movw %bx, BufferHead            // the buffer emptied
    orb $0x80, BreakFlag
    int $0x1B
    movw BufferTail, %bx
    movw $0, (%bx)                  // the word 0000h queued
    addw $2, %bx
    cmpw BufferEnd, %bx
    jb 6f
    movw BufferStart, %bx
6:  movw %bx, BufferTail
    popw %ds
    popw %bx
4:  ljmp *%cs:OldKeyboardBios

Install:
    HOOK 0x09, KeyboardHandler, OldKeyboard
    HOOK 0x16, KeyboardBiosHandler, OldKeyboardBios
    STAY_RESIDENT Install

    .section .note.GNU-stack, "", @progbits
