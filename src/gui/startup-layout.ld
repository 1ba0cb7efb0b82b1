/* The window program's code as the start-up uses it: the loader's entry (.init) and the
 * call stubs of the shared libraries' functions (.plt), which every start runs, go just
 * before the start-up's own functions, which the ordering list puts first in .text. After
 * .text, as the linker places them by default, they pulled a 64 KiB run of cold code into
 * memory at the far end of the program. */
SECTIONS {
    .init : { KEEP(*(SORT_NONE(.init))) }
    .fini : { KEEP(*(SORT_NONE(.fini))) }
    .plt : { *(.plt) }
} INSERT BEFORE .text;
