# bash completion for zel-isp-cli, zel-isp and zel-isp-sim.
# Devices, steps, formats and simulator words are read from the installed program itself, so
# the lists are always those of the program on the path.

_zel_isp_lists() {
    local cli=$1
    [[ -n ${_zel_isp_cache_for:-} && $_zel_isp_cache_for == "$cli" ]] && return
    _zel_isp_cache_for=$cli
    _zel_isp_devices=$("$cli" --list-devices 2>/dev/null | cut -f1)
    local help
    help=$("$cli" --help 2>/dev/null)
    _zel_isp_steps=$(awk '/^Steps/{s=1;next} /^$/{s=0} s&&/^  [a-z]/{w=$1; sub(/[[=].*/,"",w); print w}' <<<"$help")
    _zel_isp_formats=$(awk '/^Formats/{s=1;next} /^$/{s=0} s&&/^  [a-z]/{print $1}' <<<"$help")
    _zel_isp_words=$(awk '/^Simulator words/{s=1;next} /^$/{s=0} s&&/^  [a-z]/{w=$1; sub(/=.*/,"=",w); print w}' <<<"$help")
}

_zel_isp_ports() {
    compgen -G '/dev/ttyS[0-9]*'; compgen -G '/dev/ttyUSB*'; compgen -G '/dev/ttyACM*'
    compgen -G '/dev/parport*'; compgen -G '/dev/serial/by-id/*'; compgen -G '/dev/pts/[0-9]*'
}

_zel_isp_cli() {
    local cur prev cli=${1:-zel-isp-cli}
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    [[ $cli == zel-isp ]] && cli=zel-isp-cli
    _zel_isp_lists "$cli"
    # FILE:FORMAT, whether or not the colon breaks the word (COMP_WORDBREAKS).
    if [[ $prev == : ]]; then
        COMPREPLY=($(compgen -W "$_zel_isp_formats" -- "$cur")); return
    fi
    if [[ $cur == *:* && $cur != PROJECT=* ]]; then
        COMPREPLY=($(compgen -P "${cur%:*}:" -W "$_zel_isp_formats" -- "${cur##*:}")); return
    fi
    case $prev in
        --device)   COMPREPLY=($(compgen -W "$_zel_isp_devices" -- "$cur")); return ;;
        --hardware) COMPREPLY=($(compgen -W "'AVR ZEL ISP (LPT)' 'AVR ZEL ISP (COM)'" -- "$cur")); return ;;
        --port)     COMPREPLY=($(compgen -W "1 2 3 4 $(_zel_isp_ports)" -- "$cur")); return ;;
        load-flash|load-eeprom|save-flash|save-eeprom|PROJECT=*|--log)
            COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    case $cur in
        --simulate=*)
            local list=${cur#--simulate=} head=""
            [[ $list == *,* ]] && head=${list%,*},
            COMPREPLY=($(compgen -P "--simulate=$head" -W "pty $_zel_isp_words" -- "${list##*,}"))
            compopt -o nospace 2>/dev/null; return ;;
        -*)
            local opts
            opts=$("$cli" --help 2>/dev/null | awk '/^  --/{w=$1; sub(/[[=].*/,"",w); print w}')
            COMPREPLY=($(compgen -W "$opts --simulate=" -- "$cur")); return ;;
    esac
    COMPREPLY=($(compgen -W "$_zel_isp_steps PROJECT=" -- "$cur"))
}

_zel_isp_sim() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    _zel_isp_lists zel-isp-cli
    if [[ $prev == --chip || $prev == --state ]]; then
        [[ $prev == --chip ]] && COMPREPLY=($(compgen -W "$_zel_isp_devices" -- "$cur")) \
                              || COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -W "--chip --help $_zel_isp_words" -- "$cur"))
}

complete -F _zel_isp_cli zel-isp-cli zel-isp
complete -F _zel_isp_sim zel-isp-sim
