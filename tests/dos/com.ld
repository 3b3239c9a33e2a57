OUTPUT_FORMAT(binary)
ENTRY(start)
SECTIONS
{
    . = 0x100;
    .text : { *(.startup) *(.text .text.*) *(.rodata .rodata.*) *(.data .data.*) *(.bss .bss.* COMMON) }
    __image_end = .;
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
