/* TESTRES.COM's start-up and its three resident handlers; resident.cpp sets them up. */
    .code16
    .section .startup, "ax"
    .globl start
start:
    movl $0xFFF0, %esp
    calll residentMain
    movw $0x4C01, %ax               /* only reached when the set-up refused the tail */
    int $0x21

    .text

    .globl old2F, old1C, old21, versionAnswer, answeringVersion, breakTicks, directoryError, escapeTicks
old2F:
    .word 0, 0
old1C:
    .word 0, 0
old21:
    .word 0, 0
directoryError:
    .word 0
versionAnswer:
    .word 0
answeringVersion:
    .byte 0
    .byte 0
breakTicks:
    .word 0
escapeTicks:
    .word 0
escapeCountdown:
    .word 0

/* Interrupt 2Fh: the CD-ROM extension's version call is answered here with the carry clear;
   every other call goes on to the handler that was there before. */
    .globl multiplexHandler
multiplexHandler:
    cmpb $0, %cs:answeringVersion
    je 1f
    cmpw $0x150C, %ax
    jne 1f
    movw %cs:versionAnswer, %bx
    sti
    clc
    lret $2                         /* the caller's flags left behind: the carry stays clear */
1:  ljmp *%cs:old2F

/* Interrupt 1Ch, every timer tick: when the count runs out, what the keyboard BIOS does on
   Ctrl-Break, the key 0000h put into the buffer and interrupt 1Bh raised; when the count
   since a program's end runs out, Esc put into the buffer. */
    .globl tickHandler
tickHandler:
    cmpw $0, %cs:escapeCountdown
    je 2f
    decw %cs:escapeCountdown
    jnz 2f
    pushw %ax
    pushw %cx
    movb $0x05, %ah
    movw $0x011B, %cx
    int $0x16
    popw %cx
    popw %ax
2:  cmpw $0, %cs:breakTicks
    je 1f
    decw %cs:breakTicks
    jnz 1f
    pushw %ax
    pushw %cx
    movb $0x05, %ah
    xorw %cx, %cx
    int $0x16
    int $0x1B
    popw %cx
    popw %ax
1:  ljmp *%cs:old1C

/* Interrupt 21h: the next program's end (4Ch) starts the count to an Esc; a change of directory
   fails with the error code set up, the carry set; every other call goes on to DOS. */
    .globl dosHandler
dosHandler:
    cmpb $0x4C, %ah
    jne 2f
    cmpw $0, %cs:escapeTicks
    je 1f
    pushw %cs:escapeTicks
    popw %cs:escapeCountdown
    movw $0, %cs:escapeTicks        /* once only */
    jmp 1f
2:  cmpb $0x3B, %ah
    jne 1f
    cmpw $0, %cs:directoryError
    je 1f
    movw %cs:directoryError, %ax
    sti
    stc
    lret $2                         /* the caller's flags left behind: the carry stays set */
1:  ljmp *%cs:old21
