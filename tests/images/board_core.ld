/* The board-core test image: vectors and code in flash, a word of .bss, the stack at the top of
   RAM. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 512K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 128K
}
_estack = ORIGIN(RAM) + LENGTH(RAM);
ENTRY(Reset_Handler)
SECTIONS
{
    .isr_vector : { KEEP(*(.isr_vector)) } > FLASH
    .text : { KEEP(*(.text*)) } > FLASH
    .bss (NOLOAD) : { KEEP(*(.bss*)) } > RAM
}
