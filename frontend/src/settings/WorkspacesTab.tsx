import { Plus } from 'lucide-react';
import { useDockStore } from '../stores/dockStore';
import { choiceClass } from './SettingsSection';

export function WorkspacesTab() {
  const workspaces = useDockStore((s) => s.workspaces);
  const activeWorkspaceId = useDockStore((s) => s.activeWorkspaceId);
  const { setActiveWorkspace } = useDockStore.getState();

  return (
    <div className="space-y-4">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h3 className="text-sm font-semibold text-white">Ambientes Configurados</h3>
          <p className="text-xs text-white/50">Cada ambiente possui seu próprio dock isolado</p>
        </div>
        <button
          type="button"
          className="flex items-center gap-1.5 rounded-lg bg-white/10 px-3 py-1.5 text-xs font-medium text-white hover:bg-white/15 focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:opacity-50"
        >
          <Plus className="h-3.5 w-3.5" aria-hidden />
          Novo Ambiente
        </button>
      </div>
      <ul className="space-y-2">
        {workspaces.map((ws) => {
          const active = ws.id === activeWorkspaceId;
          return (
            <li key={ws.id}>
              <button
                type="button"
                aria-pressed={active}
                onClick={() => setActiveWorkspace(ws.id)}
                className={`${choiceClass(active)} flex w-full items-center gap-3`}
              >
                <span className="h-4 w-4 shrink-0 rounded-full" style={{ backgroundColor: ws.color }} aria-hidden />
                <span className="flex-1">
                  <span className="block text-sm font-medium">{ws.name}</span>
                  <span className="block text-xs text-white/50">
                    {ws.pinned_apps.length} apps fixados · {ws.widgets.length} widgets
                  </span>
                </span>
                {active && (
                  <span className="rounded-md bg-blue-500/30 px-2 py-0.5 text-[11px] font-medium text-blue-100">
                    Ativo
                  </span>
                )}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
