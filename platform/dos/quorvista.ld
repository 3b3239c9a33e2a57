/* QUORVIST.EXE: an MZ header, the code segment, the far tables (fontTable), the data
   segment's read-only data and data. The BSS and the stack follow the data in memory. */
OUTPUT_FORMAT(binary)
ENTRY(start)

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                               /* "MZ" */
        SHORT(file_size % 512)                      /* bytes in the last page */
        SHORT((file_size + 511) / 512)              /* pages */
        SHORT(0)                                    /* relocations */
        SHORT(2)                                    /* header paragraphs */
        SHORT(extra_paragraphs)                     /* minimum allocation */
        SHORT(extra_paragraphs)                     /* maximum allocation */
        SHORT(data_paragraph)                       /* SS */
        SHORT(0xFFFC)                               /* SP */
        SHORT(0)                                    /* checksum */
        SHORT(start)                                /* IP */
        SHORT(0)                                    /* CS */
        SHORT(0x1C)                                 /* relocation table */
        SHORT(0)                                    /* overlay */
        LONG(0)
    }

    .text 0 : AT(0x20)
    {
        *(.startup)
        *(.text .text.*)
    }

    .fartable 0x10000 : AT(ALIGN(LOADADDR(.text) + SIZEOF(.text), 16))
    {
        *(.rodata.fontTable .rodata._ZL9fontTable)
    }

    .data 0 : AT(ALIGN(LOADADDR(.fartable) + SIZEOF(.fartable), 16))
    {
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(2);
    }

    .bss (NOLOAD) : AT(LOADADDR(.data) + SIZEOF(.data))
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }

    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.init_array*) *(.ctors*) }

    file_size = LOADADDR(.data) + SIZEOF(.data);
    data_paragraph = (LOADADDR(.data) - 0x20) / 16;
    far_paragraph = (LOADADDR(.fartable) - 0x20) / 16;
    image_paragraphs = (file_size - 0x20 + 15) / 16;
    extra_paragraphs = data_paragraph + 0x1000 - image_paragraphs;

    ASSERT(SIZEOF(.text) <= 0x10000, "the code exceeds its 64 KB segment")
    ASSERT(__bss_end + 12288 <= 0xFFFC, "data and a 12 KB stack exceed the 64 KB data segment")
}
