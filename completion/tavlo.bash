# bash completion for tavlo: options, their fixed values, theme names (from
# `tavlo --list-themes`) and file names.
_tavlo() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    # "--theme=nord" arrives as "--theme", "=", "nord".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    case $prev in
        -t|--theme)
            local themes
            themes=$("${COMP_WORDS[0]}" --list-themes 2>/dev/null) || themes=
            COMPREPLY=($(compgen -W "$themes" -- "$cur"))
            return ;;
        -8|--osc8)
            COMPREPLY=($(compgen -W "auto on off" -- "$cur"))
            return ;;
        --table-buffer)
            COMPREPLY=($(compgen -W "full row" -- "$cur"))
            return ;;
        --table-wire)
            COMPREPLY=($(compgen -W "line ascii space" -- "$cur"))
            return ;;
        -o|--output|--trace-writes)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return ;;
        -T|--title|-w|--width|--margin-left|--margin-right|--html-content-width|\
        -S|--simulate-chunk|--simulate-delay)
            COMPREPLY=()
            return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --version --html --boring --output --theme --title
            --width --margin-left --margin-right --osc8 --list-themes --html-content-width
            --table-buffer --table-wire --simulate --simulate-chunk --simulate-delay
            --trace-writes --no-config --extended --highlight" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
    compopt -o filenames 2>/dev/null
}
complete -F _tavlo tavlo
