import { type FormEvent, useState } from 'react';
import { button, field } from './styles';

export const DEFAULT_COLLECTION_COLOR = '#06B6D4';

export interface CollectionFormProps {
  open: boolean;
  /** Called with the trimmed, non-empty name and the chosen colour. */
  onAdd: (name: string, color: string) => void;
}

/** Stays mounted while closed, so the chosen colour is kept for the next collection. */
export function CollectionForm({ open, onAdd }: CollectionFormProps) {
  const [name, setName] = useState('');
  const [color, setColor] = useState(DEFAULT_COLLECTION_COLOR);
  if (!open) return null;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) return;
    setName('');
    onAdd(trimmed, color);
  };

  return (
    <form onSubmit={submit} aria-label="Nova coleção" className="mt-2 flex items-center gap-1.5">
      <input
        type="text"
        value={name}
        onChange={(e) => setName(e.target.value)}
        placeholder="Nome da pasta..."
        aria-label="Nome da pasta"
        className={`${field} min-w-0 flex-1 py-1 text-xs`}
        autoFocus
      />
      <input
        type="color"
        value={color}
        onChange={(e) => setColor(e.target.value)}
        aria-label="Cor da pasta"
        className="h-7 w-7 shrink-0 cursor-pointer rounded border border-white/10 bg-transparent"
      />
      <button type="submit" className={`${button} bg-amber-500 px-2 text-black hover:bg-amber-400`}>
        Adicionar
      </button>
    </form>
  );
}
