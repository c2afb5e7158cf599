/* The QEMU differential-test harness: its code in the first 32 KB of flash, the batch of programs
   the host test writes after it, its variables and stack in the first 4 KB of RAM (the programs'
   windows lie above). */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 32K
    BATCH (rx) : ORIGIN = 0x08008000, LENGTH = 480K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 4K
}
_estack = ORIGIN(RAM) + LENGTH(RAM);
batch = ORIGIN(BATCH);
batch_end = ORIGIN(BATCH) + LENGTH(BATCH);
ENTRY(Reset_Handler)
SECTIONS
{
    .isr_vector : { KEEP(*(.isr_vector)) } > FLASH
    .text : { KEEP(*(.text*)) KEEP(*(.rodata*)) } > FLASH
    .bss (NOLOAD) : { KEEP(*(.bss*)) } > RAM
}
