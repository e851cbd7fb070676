import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { nativeApi } from '../../../src/native/nativeApi';
import { DropZoneWidget } from '../../../src/widgets/DropZoneWidget';
import { expectLogged, user, widgetTestSetup } from './support';

widgetTestSetup();

const tile = () => screen.getByRole('button', { name: /Soltar|Pronto/ });
const shelf = () => screen.getByRole('dialog', { name: 'Prateleira de Arquivos' });
const file = (name: string, size: number) => new File([new Uint8Array(size)], name);

function drop(...files: File[]) {
  const event = fireEvent.drop(tile(), { dataTransfer: { files, types: files.length ? ['Files'] : [] } });
  return event;
}

describe('DropZoneWidget', () => {
  it('starts empty: caption "Soltar", no badge, the hint as tooltip', () => {
    render(<DropZoneWidget />);
    expect(tile().textContent).toBe('Soltar');
    expect(tile().title).toBe('Solte arquivos aqui para guardar temporariamente');
  });

  it('highlights while something is dragged over it', () => {
    render(<DropZoneWidget />);
    const over = fireEvent.dragOver(tile());
    expect(over).toBe(false); // the default handling is prevented
    expect(tile().dataset.dragging).toBe('true');
    expect(tile().className).toContain('bg-blue-500/30');
    fireEvent.dragLeave(tile());
    expect(tile().dataset.dragging).toBeUndefined();
  });

  it('a drop appends one entry per file; the same file twice gives two', () => {
    render(<DropZoneWidget />);
    fireEvent.dragOver(tile());
    expect(drop(file('a.txt', 1023), file('b.png', 1536))).toBe(false);
    expect(tile().dataset.dragging).toBeUndefined();
    drop(file('a.txt', 1023));
    expect(tile().textContent).toBe('Pronto3');
    expect(tile().title).toBe('3 arquivo(s) na prateleira. Clique para ver.');
  });

  it('a drop without files adds nothing', () => {
    render(<DropZoneWidget />);
    drop();
    expect(tile().textContent).toBe('Soltar');
  });

  it('the shelf lists names and sizes, and "Limpar" empties it', async () => {
    const u = user();
    render(<DropZoneWidget />);
    drop(file('relatório final.pdf', 1048576), file('a.txt', 1024));
    await u.click(tile());
    expect(tile().className).toContain('bg-amber-500/20');
    const list = within(shelf());
    expect(list.getByText('2 item(ns)')).toBeTruthy();
    expect(list.getByText('relatório final.pdf')).toBeTruthy();
    expect(list.getByText('1.0 MB')).toBeTruthy();
    expect(list.getByText('1.0 KB')).toBeTruthy();
    await u.click(list.getByRole('button', { name: 'Limpar' }));
    expect(within(shelf()).getByText('Nenhum arquivo guardado no momento.')).toBeTruthy();
    expect(within(shelf()).queryByRole('button', { name: 'Limpar' })).toBeNull();
    expect(tile().textContent).toBe('Soltar');
  });

  it('"Explorador" asks for the file manager and shows nothing of the outcome', async () => {
    expectLogged();
    const launch = vi.spyOn(nativeApi, 'launchApp').mockRejectedValue('falhou');
    const u = user();
    render(<DropZoneWidget />);
    await u.click(tile());
    const explorer = within(shelf()).getByRole('button', { name: 'Explorador' });
    expect(explorer.title).toBe('Abrir pasta no Windows Explorer');
    await u.click(explorer);
    expect(launch).toHaveBeenCalledWith('explorer.exe');
    expect(shelf()).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith('Erro ao abrir o explorador de arquivos:', 'falhou');
  });
});
