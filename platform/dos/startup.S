/* Real-mode start-up of QUORVIST.EXE and the pieces that must be written in assembly: the
   interrupt call with a register record, the far call into a driver, EXEC, and the
   handlers of the vectors the program takes over (1Bh Ctrl-Break and 23h Ctrl-C share one,
   24h critical error). The C++ code is 16-bit code with 32-bit calls (gcc -m16): it calls in with
   calll and 32-bit arguments, and is returned to with retl.

   Memory: the code segment holds .text; the data segment (DS = SS) holds the read-only
   data, the data, the BSS and, at its top, the stack. */

    .code16

    .section .startup, "ax"
    .globl start
start:
    movw %ds, %bx                   /* the PSP */
    movw %ss, %ax                   /* the header made SS the data segment */
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %cs:dataSegment
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw %bx, pspSegment
    movl $0xFFFC, %esp
    xorl %ebp, %ebp
    /* Keep no more memory than code, data and stack: the player gets the rest. */
    movw %bx, %es
    movw %ds, %bx
    subw pspSegment, %bx
    addw $0x1000, %bx
    movb $0x4A, %ah
    int $0x21
    movw %ds, %ax
    movw %ax, %es
    calll dosMain
    movw $0x4CFF, %ax
    int $0x21

    .text

dataSegment:
    .word 0
farTarget:
    .word 0, 0
savedStack:
    .word 0, 0

/* void dosInterrupt(uint32_t number, InterruptRegisters* registers) */
    .globl dosInterrupt
dosInterrupt:
    pushal
    pushw %ds
    pushw %es
    movw %sp, %bp
    movb 40(%bp), %al
    movb %al, %cs:interruptNumber
    movw 44(%bp), %si
    movw 16(%si), %es
    movw 0(%si), %ax
    movw 2(%si), %bx
    movw 4(%si), %cx
    movw 6(%si), %dx
    movw 12(%si), %di
    pushw 8(%si)
    pushw 14(%si)
    movw 10(%si), %si
    popw %ds
    popw %bp
    clc
    jmp 1f                          /* past the patched byte */
1:  .byte 0xCD                      /* int */
interruptNumber:
    .byte 0
    pushf
    pushw %ds
    pushw %bp
    pushw %si
    movw %cs:dataSegment, %si
    movw %si, %ds
    movw %sp, %bp
    movw 52(%bp), %si
    movw %ax, 0(%si)
    movw %bx, 2(%si)
    movw %cx, 4(%si)
    movw %dx, 6(%si)
    movw %di, 12(%si)
    movw %es, 16(%si)
    popw %ax
    movw %ax, 10(%si)
    popw %ax
    movw %ax, 8(%si)
    popw %ax
    movw %ax, 14(%si)
    popw %ax
    movw %ax, 18(%si)
    popw %es
    popw %ds
    popal
    retl

/* void dosFarCall(uint32_t offset, uint32_t segment, uint32_t es, uint32_t bx) */
    .globl dosFarCall
dosFarCall:
    pushal
    pushw %ds
    pushw %es
    movw %sp, %bp
    movw 40(%bp), %ax
    movw %ax, %cs:farTarget
    movw 44(%bp), %ax
    movw %ax, %cs:farTarget+2
    movw 48(%bp), %es
    movw 52(%bp), %bx
    lcallw *%cs:farTarget
    popw %es
    popw %ds
    popal
    retl

/* void dosExec(const char* program, void* parameterBlock): EXEC 4B00h, whose DOS may keep
   nothing of the registers, the stack pointer included. */
    .globl dosExec
dosExec:
    pushal
    pushw %ds
    pushw %es
    movw %sp, %bp
    movw 40(%bp), %dx
    movw 44(%bp), %bx
    movw %sp, %cs:savedStack
    movw %ss, %cs:savedStack+2
    movw $0x4B00, %ax
    int $0x21
    cli
    movw %cs:savedStack+2, %ss
    movw %cs:savedStack, %sp
    sti
    popw %es
    popw %ds
    popal
    retl

/* Ctrl-Break (1Bh), and Ctrl-C met by a DOS call (23h): noted, and what was interrupted
   goes on; the program ends at its next keyboard call. */
    .globl breakHandler
breakHandler:
    pushw %ds
    movw %cs:dataSegment, %ds
    movb $1, breakPressed
    popw %ds
    iret

/* A critical error (a drive not ready): the call fails, and the device's code is kept. */
    .globl criticalErrorHandler
criticalErrorHandler:
    pushw %ds
    movw %cs:dataSegment, %ds
    movw %di, criticalErrorCode
    popw %ds
    movb $3, %al
    iret
