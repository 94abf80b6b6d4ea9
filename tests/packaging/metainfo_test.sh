#!/usr/bin/env bash
# The software-centre data passes the strict validator of this machine's AppStream. Debian
# 12's AppStream (0.16) knows a developer only by <developer_name> and rejects the
# <developer> element that AppStream 1.0 asks for instead; 1.0 still reads <developer_name>
# and notes the two as infos. So the file keeps <developer_name>, and from AppStream 1.0 on
# these two infos, and only they, are accepted; any other issue fails.
# Usage: metainfo_test.sh METAINFO_FILE
set -euo pipefail
metainfo=$1
version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
accepted=()
case "$version" in
  0.*) ;;
  *) accepted=(developer-name-tag-deprecated developer-info-missing) ;;
esac

status=0
report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) || status=$?
echo "AppStream $version: $report"
[ "$status" -ne 0 ] || exit 0

# Each issue is a line "SEVERITY: COMPONENT:LINE: TAG [detail]", severity I for an info.
found=0
while IFS= read -r line; do
  severity=${line%%:*}
  rest=${line#*: }
  tag=${rest#*: }
  tag=${tag%% *}
  found=1
  if [ "$severity" != I ] || [[ " ${accepted[*]} " != *" $tag "* ]]; then
    echo "FAIL: not accepted: $line" >&2
    exit 1
  fi
done < <(grep -E '^[EWIP]: ' <<<"$report")
[ "$found" -eq 1 ] || { echo "FAIL: the validator failed (status $status) without naming an issue" >&2; exit 1; }
echo "only the infos accepted for AppStream $version"
