import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { type ReactNode, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { DockContextMenu } from '../../src/dock/DockContextMenu';
import { menuKeyTarget, opensContextMenu } from '../../src/rules/menuKeys';
import type { ClipItem } from '../../src/types';
import { ClipMenu } from '../../src/widgets/clipboard/ClipMenu';
import type { ClipActions } from '../../src/widgets/clipboard/types';

describe('menuKeyTarget', () => {
  // [key, focused item, item count, item to focus]
  it.each<[string, number, number, number | null]>([
    ['ArrowDown', -1, 4, 0],
    ['ArrowDown', 1, 4, 2],
    ['ArrowDown', 3, 4, 0],
    ['ArrowUp', -1, 4, 3],
    ['ArrowUp', 0, 4, 3],
    ['ArrowUp', 2, 4, 1],
    ['Home', 2, 4, 0],
    ['End', 0, 4, 3],
    ['ArrowDown', 0, 1, 0],
    ['ArrowDown', -1, 0, null],
    ['Enter', 1, 4, null],
    ['a', 1, 4, null],
  ])('%s from %i of %i goes to %s', (key, at, count, expected) => {
    expect(menuKeyTarget(key, at, count)).toBe(expected);
  });
});

describe('opensContextMenu', () => {
  const press = (key: string, mods = '', code = key) => ({
    key,
    code,
    shiftKey: mods.includes('shift'),
    ctrlKey: mods.includes('ctrl'),
    altKey: mods.includes('alt'),
    metaKey: mods.includes('meta'),
  });
  it.each<[string, ReturnType<typeof press>, boolean]>([
    ['the Menu key', press('ContextMenu'), true],
    ['the Menu key the engine could not name', press('Unidentified', '', 'ContextMenu'), true],
    ['Shift+F10', press('F10', 'shift'), true],
    ['F10 alone', press('F10'), false],
    ['Ctrl+Shift+F10', press('F10', 'ctrl shift'), false],
    ['Alt+Menu', press('ContextMenu', 'alt'), false],
    ['Shift+F9', press('F9', 'shift'), false],
    ['Enter', press('Enter'), false],
  ])('%s: %s', (_name, e, expected) => {
    expect(opensContextMenu(e)).toBe(expected);
  });
});

const clip: ClipItem = { id: 'c1', content: 'olá', clip_type: 'text', pinned: false, timestamp: '10:00' };

// Each menu with an opener button in front of it; both must behave alike.
const menus: Array<[string, (close: () => void) => ReactNode, string[]]> = [
  [
    'the bar menu',
    (close) => (
      <DockContextMenu
        data={{ type: 'dock', x: 10, y: 300 }}
        onClose={close}
        onOpenSettings={vi.fn()}
        onTogglePinApp={vi.fn()}
        onRemoveApp={vi.fn()}
        onLaunchApp={vi.fn()}
      />
    ),
    ['Adicionar Aplicativo (.exe)...', 'Ajustes do Dock...', 'Gerenciar Ambientes...'],
  ],
  [
    'the clip menu',
    (close) => <ClipMenu clip={clip} left={10} top={10} actions={{ closeMenu: close } as unknown as ClipActions} />,
    ['Copiar conteúdo', 'Definir ;Atalho Inline', 'Fixar no topo', 'Excluir item'],
  ],
];

describe.each(menus)('%s keyboard', (_name, menu, items) => {
  function Page() {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button type="button" onClick={() => setOpen(true)}>
          opener
        </button>
        {open && menu(() => setOpen(false))}
      </>
    );
  }

  it('focuses the first item, moves with the arrows, Home and End, and gives the focus back on Escape', async () => {
    const user = userEvent.setup();
    render(<Page />);
    await user.click(screen.getByText('opener'));
    const focused = () => document.activeElement?.textContent;
    expect(focused()).toBe(items[0]);
    await user.keyboard('{ArrowUp}');
    expect(focused()).toBe(items.at(-1));
    await user.keyboard('{ArrowDown}');
    expect(focused()).toBe(items[0]);
    await user.keyboard('{ArrowDown}');
    expect(focused()).toBe(items[1]);
    await user.keyboard('{End}');
    expect(focused()).toBe(items.at(-1));
    await user.keyboard('{Home}');
    expect(focused()).toBe(items[0]);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe('opener');
  });
});
