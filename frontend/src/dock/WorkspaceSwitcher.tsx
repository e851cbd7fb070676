import { useState } from 'react';
import { barEdge } from '../rules/dockLayout';
import { useDockStore } from '../stores/dockStore';
import { hasVisibleFocus, NameTip } from './NameTip';

/** One dot per workspace; a click shows that workspace (the choice is not saved). */
export function WorkspaceSwitcher() {
  const workspaces = useDockStore((s) => s.workspaces);
  const activeWorkspaceId = useDockStore((s) => s.activeWorkspaceId);
  const setActiveWorkspace = useDockStore((s) => s.setActiveWorkspace);
  const below = useDockStore((s) => barEdge(s.barPosition) === 'top');
  // The dot with a keyboard focus shows its name, as its tooltip does on hover.
  const [keyFocus, setKeyFocus] = useState<string | null>(null);
  const activeId = workspaces.some((ws) => ws.id === activeWorkspaceId) ? activeWorkspaceId : workspaces[0]?.id;

  return (
    <div
      role="group"
      title="Alternar Ambientes (Workspaces)"
      aria-label="Alternar Ambientes (Workspaces)"
      className="flex shrink-0 flex-wrap items-center justify-center gap-1.5 rounded-xl border border-white/10 bg-white/5 px-2 py-1.5"
      // Many workspaces wrap onto more rows rather than push the bar out of the window.
      style={{ maxWidth: '25vw' }}
    >
      {workspaces.map((ws, i) => {
        const active = ws.id === activeId;
        const label = `${ws.name} (Ctrl+Alt+${i + 1})`;
        return (
          <span key={ws.id} className="relative flex shrink-0">
            <button
              type="button"
              title={label}
              aria-label={label}
              aria-pressed={active}
              onClick={() => setActiveWorkspace(ws.id)}
              onFocus={(e) => setKeyFocus(hasVisibleFocus(e.currentTarget) ? ws.id : null)}
              onBlur={() => setKeyFocus((id) => (id === ws.id ? null : id))}
              className={`shrink-0 rounded-full outline-none transition-all duration-300 ease-out focus-visible:ring-2 focus-visible:ring-cyan-400/80 ${
                active
                  ? 'h-4 w-4 ring-2 ring-white/40 ring-offset-1 ring-offset-transparent'
                  : 'h-2.5 w-2.5 opacity-60 hover:scale-125 hover:opacity-100'
              }`}
              style={{ background: ws.color }}
            />
            {keyFocus === ws.id && <NameTip name={label} below={below} />}
          </span>
        );
      })}
    </div>
  );
}
