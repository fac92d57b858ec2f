# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune
#
# Sourced by the benchmark scripts that run the real programs: a private X
# server and a private user, as the tests have them (tests/support/TestEnv),
# so that a benchmark never reaches the developer's own settings, desktop,
# session bus or running program. The single-instance root in particular:
# without it the program would find the developer's own Orvela through
# /run/user/UID and hand over to it instead of running.

# start_private_x_server WIDTHxHEIGHT: an Xvfb on a free display number;
# sets DISPLAY and xvfb_pid (the caller ends it).
start_private_x_server() {
  local size=$1 display= n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
  done
  [ -n "$display" ] || { echo "$(basename "$0"): no free display number" >&2; exit 2; }
  Xvfb "$display" -screen 0 "${size}x24" -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do DISPLAY=$display xrandr >/dev/null 2>&1 && break; sleep 0.05; done
  export DISPLAY=$display
}

# use_private_user FOLDER: home, XDG folders, hives, the message-box log,
# temporary files and the single-instance places (runtime folder, /tmp and
# home folder fallbacks) all inside FOLDER; no session bus, no proxy, no
# desktop.
use_private_user() {
  local root=$1
  export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share
  export XDG_CACHE_HOME=$root/home/.cache XDG_CONFIG_DIRS=$root/etc/xdg
  export ORVELA_INSTANCE_ROOT=$root XDG_RUNTIME_DIR=$root/run/user/$(id -u) TMPDIR=$root/tmp
  export ORVELA_USER_HIVE=$root/hives/HKEY_CURRENT_USER.reg ORVELA_MACHINE_HIVE=$root/hives/HKEY_LOCAL_MACHINE.reg
  export ORVELA_MSGBOX_LOG=$root/messages.log ORVELA_COMMON_APPDATA=$root/common
  export ORVELA_WINDOWS_DIR=$root/windows ORVELA_SYSTEM_DIR=$root/system
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/no-session-bus
  export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
  unset XDG_CURRENT_DESKTOP http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR" \
    "$TMPDIR" "$root/hives" "$ORVELA_COMMON_APPDATA" "$ORVELA_WINDOWS_DIR" "$ORVELA_SYSTEM_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# write_user_hive LINE...: the private user's settings hive, from the lines
# of a .reg export after its header.
write_user_hive() {
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' "$@" >"$ORVELA_USER_HIVE"
}

# write_theme_list NAME PICTURE...: the theme list NAME with these pictures.
write_theme_list() {
  local list=$XDG_DATA_HOME/Kestrune/Orvela/Wallpaper\ Theme\ Lists/$1
  shift
  mkdir -p "$list"
  python3 - "$list/Wallpapers.xml" "$@" <<'PY'
import sys
from xml.sax.saxutils import escape
items = ''.join('\t<WallpaperPath>\r\n\t\t<Type>File</Type>\r\n\t\t<DiskPath>%s</DiskPath>\r\n'
                '\t</WallpaperPath>\r\n' % escape(p) for p in sys.argv[2:])
text = '<?xml version="1.0"?>\r\n<Wallpapers>\r\n' + items + '</Wallpapers>\r\n'
open(sys.argv[1], 'wb').write(text.encode('utf-16'))
PY
}
