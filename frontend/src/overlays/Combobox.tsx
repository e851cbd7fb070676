// The overlay list of quick paste and the command palette: a text field with the combobox role,
// a listbox of options, and an empty state beside the listbox (a listbox holds only options). The
// active option is named by aria-activedescendant. The keys are read in the field and in the
// list's box, or, for an overlay that reads them wherever its focus is, on the page's window.
import { type InputHTMLAttributes, type ReactNode, type Ref, type RefObject, useEffect, useRef, useState } from 'react';
import { Search } from 'lucide-react';
import { useDismiss } from '../hooks/useDismiss';
import { useModalFocus } from '../hooks/useFocusScope';
import { useVirtualRows } from '../hooks/useVirtualRows';
import { namedKey } from '../rules/keyIdentity';
import { shownIndex, wrapIndex } from '../rules/overlaySearch';

export interface ComboboxOptions {
  /** Prefix of the element ids of the list and its options. */
  id: string;
  /** Number of options listed. */
  count: number;
  /** Enter on the selected option, or a click on an option. */
  onPick: (index: number) => void;
  /** Keys of the overlay's own, before the common ones; true when the key was taken. */
  onKey?: (e: ComboboxKey) => boolean;
  /**
   * The keys are read on the page's window while the overlay is open, whichever of its controls
   * has the focus (a focused button then takes Space, not Enter).
   */
  keysOnWindow?: boolean;
}

/** What the keys read of a key-down, a page's or a component's. */
export type ComboboxKey = Pick<KeyboardEvent, 'key' | 'code' | 'altKey' | 'ctrlKey' | 'preventDefault'>;

export interface Combobox {
  listId: string;
  optionId: (index: number) => string;
  count: number;
  selected: number;
  select: (index: number) => void;
  /** Counts the moves made with the keys: the list brings each one's option into view. */
  moves: number;
  /** The keys, for the field and the list's box; none when they are read on the window. */
  onKeyDown?: (e: ComboboxKey) => void;
  onPick: (index: number) => void;
}

/** Selection and keys: Down and Up move with wrap-around, Enter picks the selected option. */
export function useCombobox({ id, count, onPick, onKey, keysOnWindow = false }: ComboboxOptions): Combobox {
  const [chosen, setSelected] = useState(0);
  const [moves, setMoves] = useState(0);
  // A list that shrank below the choice selects its first option: the selection always names one shown.
  const selected = shownIndex(chosen, count);
  const onKeyDown = (e: ComboboxKey) => {
    if (onKey?.(e)) return;
    const key = namedKey(e);
    if (key === 'ArrowDown' || key === 'ArrowUp') {
      e.preventDefault();
      setSelected(wrapIndex(selected, key === 'ArrowDown' ? 1 : -1, count));
      setMoves((n) => n + 1);
    } else if (key === 'Enter') {
      e.preventDefault();
      if (selected < count) onPick(selected);
    }
  };
  const latest = useRef(onKeyDown);
  latest.current = onKeyDown;
  useEffect(() => {
    if (!keysOnWindow) return undefined;
    const onWindowKey = (e: KeyboardEvent) => {
      // A key another handler already took (a layer's Escape) is not read twice.
      if (!e.defaultPrevented) latest.current(e);
    };
    window.addEventListener('keydown', onWindowKey);
    return () => window.removeEventListener('keydown', onWindowKey);
  }, [keysOnWindow]);
  return {
    listId: `${id}-list`,
    optionId: (index) => `${id}-option-${index}`,
    count,
    selected,
    select: setSelected,
    moves,
    onKeyDown: keysOnWindow ? undefined : onKeyDown,
    onPick,
  };
}

export interface OverlayDialogProps {
  label: string;
  onClose: () => void;
  /** The full-window layer behind the panel. */
  backdropClassName: string;
  /** Its stacking level, from the layers table. */
  zIndex: number;
  className: string;
  children: ReactNode;
}

/**
 * The dimmed full-window layer and its panel: Escape or a press outside the panel closes it. The
 * bar under the dimmed layer is out of reach: Tab stays in the panel, and the focus goes back to
 * what had it when the panel closes.
 */
export function OverlayDialog({ label, onClose, backdropClassName, zIndex, className, children }: OverlayDialogProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  useDismiss(panelRef, onClose);
  useModalFocus(panelRef, true);
  return (
    <div className={backdropClassName} style={{ zIndex }}>
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        className={className}
        onClick={(e) => e.stopPropagation()}
      >
        {children}
      </div>
    </div>
  );
}

export interface ComboboxFieldProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'onKeyDown' | 'role' | 'type'
> {
  combobox: Combobox;
  value: string;
  /** A change of the text; the selection has already gone back to the first option. */
  onValueChange: (text: string) => void;
  inputRef?: Ref<HTMLInputElement>;
}

export function ComboboxField({ combobox, value, onValueChange, inputRef, ...rest }: ComboboxFieldProps) {
  const { count, selected } = combobox;
  return (
    <input
      ref={inputRef}
      type="text"
      {...rest}
      role="combobox"
      aria-expanded="true"
      aria-controls={combobox.listId}
      aria-autocomplete="list"
      aria-activedescendant={count > 0 ? combobox.optionId(Math.min(selected, count - 1)) : undefined}
      value={value}
      onChange={(e) => {
        combobox.select(0);
        onValueChange(e.target.value);
      }}
      onKeyDown={combobox.onKeyDown}
    />
  );
}

/** The overlay's top row: a search icon, the field, then `children` (buttons, the Escape hint). */
export function ComboboxSearchRow({
  children,
  ...field
}: Omit<ComboboxFieldProps, 'className'> & { children?: ReactNode }) {
  return (
    <div className="flex items-center gap-3 border-b border-white/10 px-4 py-3">
      <Search className="h-5 w-5 shrink-0 text-white/50" aria-hidden />
      <ComboboxField
        {...field}
        className="min-w-0 flex-1 rounded-md bg-transparent px-1.5 py-0.5 text-sm text-white placeholder-white/40 outline-none focus-visible:outline focus-visible:outline-2 focus-visible:outline-amber-400"
      />
      {children}
      <kbd className="rounded border border-white/20 px-1.5 py-0.5 text-[10px] text-white/50">ESC</kbd>
    </div>
  );
}

export interface ComboboxListProps<T> {
  combobox: Combobox;
  items: readonly T[];
  keyOf: (item: T) => string;
  label: string;
  /** The box that scrolls, holding the empty state or the listbox. */
  className: string;
  /** Shown instead of the options when there are none, outside the listbox. */
  empty: ReactNode;
  optionClassName: (selected: boolean) => string;
  renderOption: (item: T, index: number, selected: boolean) => ReactNode;
  /**
   * Renders only the options in view; they are about `estimateSize` px high before measured, in a
   * box `height` px high.
   */
  virtual?: { estimateSize: number; padding: number; height: number };
}

// The box that scrolls the options is a Tab stop of its own, so that a keyboard can scroll it to
// read them: there as in the field, Up and Down move the selection and bring it into view.
const LIST_BOX = 'outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-amber-400';

export function ComboboxList<T>(props: ComboboxListProps<T>) {
  return props.virtual ? <VirtualOptions {...props} virtual={props.virtual} /> : <AllOptions {...props} />;
}

function Option<T>({
  combobox,
  item,
  index,
  props,
  extra,
}: {
  combobox: Combobox;
  item: T;
  index: number;
  props: ComboboxListProps<T>;
  extra?: Record<string, unknown>;
}) {
  const isSelected = index === combobox.selected;
  return (
    <li
      {...extra}
      id={combobox.optionId(index)}
      role="option"
      aria-selected={isSelected}
      className={props.optionClassName(isSelected)}
      onMouseEnter={() => combobox.select(index)}
      // The field keeps the focus, and with it the keys.
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => combobox.onPick(index)}
    >
      {props.renderOption(item, index, isSelected)}
    </li>
  );
}

function AllOptions<T>(props: ComboboxListProps<T>) {
  const { combobox, items } = props;
  const listRef = useRef<HTMLUListElement>(null);
  useRevealOnMove(combobox, (index) => {
    const option = listRef.current?.children[index];
    if (option && typeof option.scrollIntoView === 'function') option.scrollIntoView({ block: 'nearest' });
  });
  return (
    <div className={`${props.className} ${LIST_BOX}`} tabIndex={0} onKeyDown={combobox.onKeyDown}>
      {items.length === 0 && props.empty}
      <ul ref={listRef} id={combobox.listId} role="listbox" aria-label={props.label}>
        {items.map((item, index) => (
          <Option key={props.keyOf(item)} combobox={combobox} item={item} index={index} props={props} />
        ))}
      </ul>
    </div>
  );
}

function VirtualOptions<T>(props: ComboboxListProps<T> & { virtual: NonNullable<ComboboxListProps<T>['virtual']> }) {
  const { combobox, items } = props;
  const list = useVirtualRows<T>({
    items,
    keyOf: props.keyOf,
    estimateSize: props.virtual.estimateSize,
    padding: props.virtual.padding,
    initialHeight: props.virtual.height,
    keep: Math.min(combobox.selected, items.length - 1),
  });
  useRevealOnMove(combobox, list.reveal);
  return (
    <div
      ref={list.scrollRef as RefObject<HTMLDivElement>}
      className={`${props.className} ${LIST_BOX}`}
      tabIndex={0}
      onKeyDown={combobox.onKeyDown}
    >
      {items.length === 0 && props.empty}
      <ul
        id={combobox.listId}
        role="listbox"
        aria-label={props.label}
        style={items.length > 0 ? list.listStyle : undefined}
      >
        {list.rows.map((row) => {
          const { ref, ...rest } = list.rowProps(row);
          return (
            <Option
              key={row.key}
              combobox={combobox}
              item={items[row.index]}
              index={row.index}
              props={props}
              extra={{ ...rest, ref, 'aria-setsize': items.length, 'aria-posinset': row.index + 1 }}
            />
          );
        })}
      </ul>
    </div>
  );
}

/** After a move with the keys, brings the selected option into view (hovering selects a row already in view). */
function useRevealOnMove(combobox: Combobox, reveal: (index: number) => void) {
  const latest = useRef({ reveal, selected: combobox.selected });
  latest.current = { reveal, selected: combobox.selected };
  const { moves } = combobox;
  useEffect(() => {
    if (moves > 0) latest.current.reveal(latest.current.selected);
  }, [moves]);
}
