/* A DOS .COM image: one segment, loaded at offset 0x100, entry at its first byte.
   Linked as ELF (for the symbol map) and turned into the raw image by objcopy. */
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* No start-up code runs constructors: there must be none. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "global constructors are not run on DOS")
  __bss_start = .;
  .bss (NOLOAD) : { *(.bss .bss.* COMMON) }
  __bss_end = .;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
