# What the layer checks share, sourced by them: a file's includes of src/, each
# named by the folder it comes from, against the folders its own may include
# (the array may_include, and the names in always).

# The folder a header of src/ comes from: a platform room for platform/ROOM/...,
# platform.h for the seam itself, else the program's folder.
include_folder() {
  case $1 in
    platform/platform.h) echo platform.h ;;
    platform/*/*) local room=${1#platform/}; echo "${room%%/*}" ;;
    *) echo "${1%%/*}" ;;
  esac
}

# check_includes FILE FOLDER SHOWN: prints each include of FILE that FOLDER may
# not make, naming the file as SHOWN; false when there is one.
check_includes() {
  local file=$1 folder=$2 shown=$3 status=0 included target
  while IFS= read -r included; do
    target=$(include_folder "$included")
    case " $folder ${may_include[$folder]} $always " in
      *" $target "*) continue ;;
    esac
    echo "$shown includes $included: $folder may not depend on $target"
    status=1
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  return $status
}
