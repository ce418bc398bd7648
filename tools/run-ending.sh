#!/bin/sh
# Says in words how morvisk, started by make run, ended, and exits 0 for the
# ways the README gives for leaving the form, which are no failure of make's;
# any other ending keeps its status.
#
#   tools/run-ending.sh STATUS
status=$1
case $status in
  0) echo "morvisk ended: the form completed (the line above names the file), or left with Escape at a yes/no question"
     exit 0 ;;
  1) echo "morvisk ended: left with Escape in a text field; no file written"
     exit 0 ;;
  255) echo "morvisk ended: left with Ctrl-C (Ctrl-Break); no file written"
     exit 0 ;;
  64) echo "morvisk ended: the command line was refused (status 64)" ;;
  69) echo "morvisk did not start: the line above says why (status 69)" ;;
  129) echo "morvisk ended: the terminal went away (SIGHUP, status 129)" ;;
  131) echo "morvisk ended: stopped by Ctrl-\\ (SIGQUIT, status 131)" ;;
  143) echo "morvisk ended: stopped by SIGTERM (status 143)" ;;
  *) if [ "$status" -gt 128 ]; then
       echo "morvisk ended: killed by signal $((status - 128)) (status $status)"
     else
       echo "morvisk ended: a file could not be written, DOS error $status (the report above; status $status)"
     fi ;;
esac
exit "$status"
