import { Wind } from 'lucide-react';
import { useState } from 'react';
import { useDockStore } from '../stores/dockStore';
import { WeatherForecastPopover, WeatherIcon } from './WeatherForecastPopover';
import { tileClass, usePopover } from './WidgetFrame';

interface Weather {
  city: string;
  temperature: number;
  condition: string;
  humidity: number;
}

/** Fixed weather for the city of the settings, as it was when the widget was mounted. */
export function WeatherWidget() {
  const [weather] = useState<Weather>(() => ({
    city: useDockStore.getState().weatherCity || 'São Paulo',
    temperature: 24,
    condition: 'sunny',
    humidity: 65,
  }));
  const { open, toggle, anchorRef } = usePopover();

  return (
    <div ref={anchorRef} className="relative">
      <button
        type="button"
        title={`Clima em ${weather.city}: ${weather.temperature}°C, Umidade: ${weather.humidity}%. Clique para previsão completa.`}
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={toggle}
        className={tileClass(open ? 'amber' : null, 'flex min-w-[130px] items-center gap-2 px-2 text-left')}
      >
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-amber-500/20 text-amber-300">
          <WeatherIcon condition={weather.condition} size={18} />
        </span>
        <span className="flex min-w-0 flex-col leading-tight">
          <span className="flex items-baseline gap-1">
            <span className="text-sm font-bold">{weather.temperature}°</span>
            <span className="max-w-[70px] truncate text-[10px] text-white/70">{weather.city}</span>
          </span>
          <span className="flex items-center gap-1 text-[10px] text-white/60">
            <Wind size={10} aria-hidden />
            {weather.humidity}% umid.
          </span>
        </span>
      </button>
      {open && <WeatherForecastPopover city={weather.city} temperature={weather.temperature} />}
    </div>
  );
}
