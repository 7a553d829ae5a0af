# bash completion for trevik-cli: commands, options, option values, and data
# sets by their stems (the .names files, without the extension).

_trevik_cli_stems() {
  local cur=$1 path
  local IFS=$'\n'
  # Folders, to walk into, and the stems of the data sets in them.
  for path in $(compgen -d -- "$cur"); do COMPREPLY+=("$path/"); done
  for path in $(compgen -f -X '!*.names' -- "$cur"); do COMPREPLY+=("${path%.names}"); done
  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace 2>/dev/null
  return 0
}

_trevik_cli_files() {
  local IFS=$'\n'
  COMPREPLY+=($(compgen -f -- "$1"))
  compopt -o filenames 2>/dev/null
  return 0
}

_trevik_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command=${COMP_WORDS[1]}
  COMPREPLY=()

  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "build classify export import merge-folds --help --version" -- "$cur"))
    return 0
  fi

  local common="--output --quiet --help --version"
  local build_options="--defaults --winnow --no-winnow --rules --no-rules --bands --boost --no-boost
    --subsets --no-subsets --sample --no-sample --seed --xval --no-xval --ignore-costs --no-ignore-costs
    --fuzzy --no-fuzzy --cf --min --threads --fold --summary-json"
  local classify_options="--probs --format --strict --first-case"
  local merge_options="--summary-json --quiet"
  local export_options="--format --trial --out --tree --rules"
  local import_options="--target --out --test --test-file --seed --format --delimiter --decimal-comma
    --missing --label --ignore --type --force --quiet"

  # A value after its option, also written --opt=value.
  local option=$prev value=$cur
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    value=${cur#*=}
  elif [[ $cur == = ]]; then
    option=$prev
    value=
  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  case $option in
    --format)
      if [[ $command == export ]]; then
        COMPREPLY=($(compgen -W "dot json svg" -- "$value"))
      elif [[ $command == import ]]; then
        COMPREPLY=($(compgen -W "csv tsv arff" -- "$value"))
      else
        COMPREPLY=($(compgen -W "tsv csv json" -- "$value"))
      fi
      return 0
      ;;
    --trial)
      COMPREPLY=($(compgen -W "all" -- "$value"))
      return 0
      ;;
    --output | --summary-json | --out | -o | --test-file)
      _trevik_cli_files "$value"
      return 0
      ;;
    --type)
      COMPREPLY=($(compgen -W "continuous discrete label ignore date time timestamp" -P "${value%%=*}=" \
        -- "${value#*=}"))
      [[ $value == *=* ]] || COMPREPLY=()
      return 0
      ;;
    --bands | --boost | --sample | --seed | --xval | --cf | --min | --threads | --fold | --first-case | --test | \
      --target | --delimiter | --missing | --label | --ignore)
      return 0
      ;;
  esac

  if [[ $cur == -* ]]; then
    case $command in
      build) COMPREPLY=($(compgen -W "$build_options $common" -- "$cur")) ;;
      classify) COMPREPLY=($(compgen -W "$classify_options $common" -- "$cur")) ;;
      export) COMPREPLY=($(compgen -W "$export_options --output --help --version" -- "$cur")) ;;
      import) COMPREPLY=($(compgen -W "$import_options --help --version" -- "$cur")) ;;
      merge-folds) COMPREPLY=($(compgen -W "$merge_options --help --version" -- "$cur")) ;;
    esac
    return 0
  fi

  # Positional arguments: the data set, then (classify) the case file.
  local i positional=0
  for ((i = 2; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --bands | --boost | --sample | --seed | --xval | --cf | --min | --threads | --fold | --first-case | --format | \
        --output | --summary-json | --trial | --out | -o | --test | --test-file | --target | --delimiter | --missing | \
        --label | --ignore | --type)
        # The value, after an "=" word when written --opt=value.
        [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
        ((i++)) ;;
      -*) ;;
      *) ((positional++)) ;;
    esac
  done
  if [[ $command == import || $command == merge-folds ]]; then
    # The table to import, or the prefix of the fold parts: any file.
    [[ $positional -eq 0 ]] && _trevik_cli_files "$cur"
  elif [[ $positional -eq 0 ]]; then
    _trevik_cli_stems "$cur"
  elif [[ $command == classify && $positional -eq 1 ]]; then
    _trevik_cli_files "$cur"
  fi
  return 0
}

complete -F _trevik_cli trevik-cli
