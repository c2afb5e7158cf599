/* Memory layout of the STM32F411RE images: 512 KB flash at 0x08000000, 128 KB RAM at 0x20000000.
 *
 * Flash: vector table, code, constants, unwinding tables, initialiser arrays, then the load image
 * of .data. RAM: .data, .bss, a reservation for heap and stack, the stack growing down from the
 * end of RAM. The reset handler copies and clears whole words, so every bound it reads is kept on
 * a word boundary. The reservation is only a check: if .bss grows so far that heap and stack no
 * longer fit, the link fails. */

ENTRY(Reset_Handler)

MEMORY
{
    FLASH (rx)  : ORIGIN = 0x08000000, LENGTH = 512K
    RAM   (xrw) : ORIGIN = 0x20000000, LENGTH = 128K
}

_estack = ORIGIN(RAM) + LENGTH(RAM);   /* first address past RAM: the initial stack pointer */
_Min_Heap_Size = 0x200;                /* least heap the layout must leave room for */
_Min_Stack_Size = 0x400;               /* least stack; _sbrk also keeps the heap out of it */

SECTIONS
{
    /* The processor reads the vector table at 0x08000000; nothing refers to it, so KEEP it. */
    .isr_vector :
    {
        . = ALIGN(4);
        KEEP(*(.isr_vector))
        . = ALIGN(4);
    } >FLASH

    .text :
    {
        . = ALIGN(4);
        *(.text)
        *(.text*)
        *(.glue_7)         /* ARM/Thumb interworking veneers */
        *(.glue_7t)
        *(.eh_frame)
        KEEP(*(.init))     /* the toolchain's _init and _fini bodies */
        KEEP(*(.fini))
        . = ALIGN(4);
        _etext = .;
    } >FLASH

    .rodata :
    {
        . = ALIGN(4);
        *(.rodata)
        *(.rodata*)
        . = ALIGN(4);
    } >FLASH

    .ARM.extab :
    {
        . = ALIGN(4);
        *(.ARM.extab* .gnu.linkonce.armextab.*)
        . = ALIGN(4);
    } >FLASH

    .ARM :
    {
        . = ALIGN(4);
        __exidx_start = .;
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
        __exidx_end = .;
        . = ALIGN(4);
    } >FLASH

    /* __libc_init_array walks these two arrays between their bounds. */
    .preinit_array :
    {
        . = ALIGN(4);
        __preinit_array_start = .;
        KEEP(*(.preinit_array*))
        __preinit_array_end = .;
        . = ALIGN(4);
    } >FLASH

    .init_array :
    {
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array*))
        __init_array_end = .;
        . = ALIGN(4);
    } >FLASH

    .fini_array :
    {
        . = ALIGN(4);
        __fini_array_start = .;
        KEEP(*(SORT(.fini_array.*)))
        KEEP(*(.fini_array*))
        __fini_array_end = .;
        . = ALIGN(4);
    } >FLASH

    /* The load image of .data follows .fini_array in flash. */
    _sidata = LOADADDR(.data);

    .data :
    {
        . = ALIGN(4);
        _sdata = .;
        *(.data)
        *(.data*)
        *(.tm_clone_table)
        . = ALIGN(4);
        _edata = .;
    } >RAM AT> FLASH

    .bss :
    {
        . = ALIGN(4);
        _sbss = .;
        __bss_start__ = _sbss;
        *(.bss)
        *(.bss*)
        *(COMMON)
        . = ALIGN(4);
        _ebss = .;
        __bss_end__ = _ebss;
    } >RAM

    /* Room for heap and stack, directly after .bss. Nothing is stored here; the section only
     * makes the link fail (RAM overflow) when the two no longer fit. The heap starts at _end. */
    ._user_heap_stack (NOLOAD) :
    {
        _end = .;
        PROVIDE(end = .);
        . = . + _Min_Heap_Size;
        . = . + _Min_Stack_Size;
    } >RAM

    ASSERT(_end + _Min_Heap_Size + _Min_Stack_Size <= _estack,
           "RAM: no room left for the heap and stack reservation above .bss")
    ASSERT(_sidata % 4 == 0 && _sdata % 4 == 0 && _edata % 4 == 0 &&
           _sbss % 4 == 0 && _ebss % 4 == 0,
           "data and bss bounds must be word-aligned for the reset handler")

    .ARM.attributes 0 : { *(.ARM.attributes) }
}
