# Sourced: the time every file a build makes is dated, so that two builds of
# one commit give the same bytes. SOURCE_DATE_EPOCH when set, else the
# commit's time (0 outside a clone); exported for CPack and the tools.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "${BASH_SOURCE[0]}")" log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH
