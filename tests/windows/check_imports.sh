#!/usr/bin/env bash
# The Windows programs import Windows' own DLLs alone: linked statically, they need
# no libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll beside them.
#   check_imports.sh PROGRAM.exe...
set -u
own="kernel32.dll msvcrt.dll user32.dll advapi32.dll ws2_32.dll shell32.dll ole32.dll"
status=0
for program in "$@"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print tolower($3) }')
  [ -n "$imports" ] || { echo "$program: no imports found"; status=1; }
  for dll in $imports; do
    case " $own " in
      *" $dll "*) ;;
      *) echo "$program imports $dll, which is not Windows' own"; status=1 ;;
    esac
  done
  echo "$program:" $imports
done
exit $status
