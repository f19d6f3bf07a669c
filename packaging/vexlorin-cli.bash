# bash completion for vexlorin-cli                                -*- shell-script -*-

# The project directory the program uses: $VEXLORIN_HOME, else the executable's folder when
# writable and not an installation's bin folder, else $XDG_DATA_HOME/vexlorin.
_vexlorin_cli_project_dir()
{
    local exe
    if [[ -n ${VEXLORIN_HOME-} ]]; then
        printf '%s/project' "${VEXLORIN_HOME%/}"
        return
    fi
    exe=$(type -P vexlorin-cli 2>/dev/null)
    if [[ -n $exe && -w ${exe%/*} && ! -d ${exe%/*}/../share/vexlorin ]]; then
        printf '%s/project' "${exe%/*}"
    else
        printf '%s/vexlorin/project' "${XDG_DATA_HOME:-$HOME/.local/share}"
    fi
}

_vexlorin_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options='-i -w -E --regex -r --names --encoding --level --exclude --newer --on --older --between
        --larger --size --smaller --size-between -p --project --make-project --index --update-project --project-limit --save --replace --dry-run --json --documents --archives -z --help -h --'
    COMPREPLY=()

    case $prev in
        --level)
            COMPREPLY=($(compgen -W '0 1 2' -- "$cur"))
            return ;;
        --encoding)
            COMPREPLY=($(compgen -W 'auto bytes UTF-8 UTF-16LE UTF-16BE Big5 GBK GB18030 Shift_JIS EUC-KR windows-1252' -- "$cur"))
            return ;;
        -p | --project | --update-project)
            local dir names=()
            dir=$(_vexlorin_cli_project_dir)
            if [[ -d $dir ]]; then
                local file
                for file in "$dir"/*.vxi; do
                    [[ -e $file ]] && names+=("$(basename "$file" .vxi)")
                done
            fi
            COMPREPLY=($(compgen -W '${names[@]}' -- "$cur"))
            return ;;
        --exclude | --newer | --on | --older | --between | --larger | --size | --smaller | \
            --size-between | --make-project | --project-limit)
            return ;;
    esac

    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == -- ]] && break
    done
    if [[ $cur == -* && $word != -- ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # TEXT, DIR and MASKS: offer directories, the one a user is most likely to type.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$cur"))
} &&
    complete -F _vexlorin_cli vexlorin-cli
