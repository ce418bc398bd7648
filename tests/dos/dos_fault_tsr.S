// DOSFAULT.COM, for tests only: stays resident and makes a DOS function fail on
// cue, as a disk or another program might at that moment.
//
//   DOSFAULT FF NN EE KK     (each two hex digits, one blank between)
//
// From the NNth call of int 21h function FF counted from now on, KK calls in a
// row fail with carry set and error EE, without reaching DOS. EE 00 instead
// deletes the file named by DS:DX before DOS serves the call: the file vanishes
// just then, as if another program had deleted it.
#include "tsr.inc"
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    jmp Install

OldDos:
    .word 0, 0
Function:
    .byte 0
Before:
    .byte 0                         // calls still to pass before the cue
Error:
    .byte 0
Left:
    .byte 0                         // calls still to fail from the cue on

DosHandler:
    cmpb %cs:Function, %ah
    jne Pass
    cmpb $0, %cs:Left
    je Pass
    cmpb $0, %cs:Before
    je Cue
    decb %cs:Before
    jmp Pass
Cue:
    decb %cs:Left
    cmpb $0, %cs:Error
    je DeleteFirst
    movb %cs:Error, %al
    xorb %ah, %ah
    pushw %bp
    movw %sp, %bp
    orw $1, 6(%bp)                  // carry set in the caller's flags
    popw %bp
    iret
DeleteFirst:
    pushw %ax
    movb $0x41, %ah
    pushfw
    lcall *%cs:OldDos
    popw %ax
Pass:
    ljmp *%cs:OldDos

// Two hex digits at DS:SI into AL; SI moves past them and the blank after.
HexByte:
    movb $2, %cl
    xorb %dl, %dl
1:  lodsb
    subb $'0', %al
    cmpb $9, %al
    jbe 2f
    andb $0xDF, %al                 // a-f as A-F, less '0'
    subb $('A' - '0' - 10), %al
2:  shlb $4, %dl
    orb %al, %dl
    decb %cl
    jnz 1b
    incw %si
    movb %dl, %al
    ret

Install:
    movw $0x82, %si                 // the command tail, past its leading blank
    call HexByte
    movb %al, Function
    call HexByte
    decb %al                        // the NNth call: NN - 1 pass first
    movb %al, Before
    call HexByte
    movb %al, Error
    call HexByte
    movb %al, Left
    HOOK 0x21, DosHandler, OldDos
    STAY_RESIDENT HexByte

    .section .note.GNU-stack, "", @progbits
