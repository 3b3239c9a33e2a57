/* A .COM program starts at 100h with CS = DS = ES = SS = its PSP. */
    .code16
    .section .startup, "ax"
    .globl start
start:
    movl $0xFFF0, %esp
    calll playerMain
    movw $0x4C00, %ax
    int $0x21
